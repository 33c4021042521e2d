// The game's class and package names, in one place for everything that builds engine tables (the engine
// data and the dump scenes): the classes the developer dump lists, the packages, and which package a
// class belongs to.
#pragma once
#include <cstring>
#include <string>

namespace standin {

// Every class the developer dump looks for, in the order the tables hold them.
inline constexpr const char* DumpListedClasses[] = {
    "Object", "Field", "Struct", "State", "Class", "Function", "Property", "FloatProperty", "IntProperty",
    "BoolProperty", "StructProperty", "ObjectProperty", "ScriptStruct", "Input", "PlayerInput", "QRInput",
    "ZBInput", "Actor", "Controller", "PlayerController", "QRPlayerController", "ZBPlayerController",
    "ZBPlayerController_Tobrin", "Camera", "QRCam_CameraControllerNative", "QRCam_CameraController",
    "QRCam_CameraController_ThirdPerson", "ZBCam_CameraController", "DLC1Cam_CameraController", "QRCamera",
    "QRCam_Decorator", "QRCam_ChaseNative", "QRCam_Chase", "ZBCam_Chase", "DLC1Cam_Chase",
    "QRCam_SettingsChase", "QRCam_Parameters", "ZBCam_Parameters", "QRMaths", "ZBHijackAimer",
    "DLC1HijackAimer", "ZBAimingParameters", "ZBHijackAimerParameters", "ZBCam_HijackAimer",
    "ZBMovementType_Tobrin_Aim", "DLC1MovementType_Dunvel_Aiming",
    // Named only by the instance list:
    "DLC1Cam_SettingsDeviceAim", "DLC1Cam_Parameters", "DLC1Cam_HijackAimerParameters",
    "ZBCam_HijackAimerParameters",
};

// The packages, the map's last.
inline constexpr const char* GamePackages[] = {"Core", "Engine", "QRGame", "ZBGame", "DLC1Game", "ZBMap_Tobrin"};

// The package of a class by its name's prefix. withCore: the object system's own classes go into "Core"
// (the engine data); without it they sit in "Engine" like every other unprefixed class (the dump scenes).
inline const char* PackageOfClass(const std::string& cls, bool withCore) {
    static const char* const core[] = {"Object", "Field", "Struct", "State", "Class", "Function", "Property",
                                       "FloatProperty", "IntProperty", "BoolProperty", "StructProperty",
                                       "ObjectProperty", "ScriptStruct", "Package"};
    if (withCore) {
        for (const char* c : core)
            if (cls == c) return "Core";
    }
    if (cls.compare(0, 2, "ZB") == 0) return "ZBGame";
    if (cls.compare(0, 4, "DLC1") == 0) return "DLC1Game";
    if (cls.compare(0, 2, "QR") == 0) return "QRGame";
    return "Engine";
}

}  // namespace standin
