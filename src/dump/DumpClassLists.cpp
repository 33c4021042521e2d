/*
 * Holds the two fixed name lists that choose which classes the dump shows. Each count is taken
 * from its array, so adding a name needs no other edit.
 */
#include "dump/DumpClassLists.h"

// The order here is the order of the class section. A name with no loaded class gets a "not
// loaded" line.
const char* const DumpClassList[] = {
    "Object", "Field", "Struct", "State", "Class", "Function", "Property", "FloatProperty", "IntProperty",
    "BoolProperty", "StructProperty", "ObjectProperty", "ScriptStruct", "Input", "PlayerInput", "QRInput", "ZBInput",
    "Actor", "Controller", "PlayerController", "QRPlayerController", "ZBPlayerController", "ZBPlayerController_Tobrin",
    "Camera", "QRCam_CameraControllerNative", "QRCam_CameraController", "QRCam_CameraController_ThirdPerson",
    "ZBCam_CameraController", "DLC1Cam_CameraController", "QRCamera", "QRCam_Decorator", "QRCam_ChaseNative",
    "QRCam_Chase", "ZBCam_Chase", "DLC1Cam_Chase", "QRCam_SettingsChase", "QRCam_Parameters", "ZBCam_Parameters",
    "QRMaths", "ZBHijackAimer", "DLC1HijackAimer", "ZBAimingParameters", "ZBHijackAimerParameters",
    "ZBCam_HijackAimer", "ZBMovementType_Tobrin_Aim", "DLC1MovementType_Dunvel_Aiming",
};
const std::size_t DumpClassCount = sizeof DumpClassList / sizeof DumpClassList[0];

// Objects of these classes become INSTANCE blocks. A default object whose class is also in
// DumpClassList is written as DEFAULT instead.
const char* const InstanceClassList[] = {
    "QRCam_SettingsChase", "DLC1Cam_SettingsDeviceAim", "QRCam_Parameters", "ZBCam_Parameters", "DLC1Cam_Parameters",
    "ZBAimingParameters", "ZBHijackAimerParameters", "DLC1Cam_HijackAimerParameters", "ZBCam_HijackAimerParameters",
    "ZBInput", "ZBCam_CameraController", "DLC1Cam_CameraController", "ZBCam_Chase", "DLC1Cam_Chase",
    "ZBPlayerController_Tobrin", "ZBHijackAimer", "DLC1HijackAimer",
};
const std::size_t InstanceClassCount = sizeof InstanceClassList / sizeof InstanceClassList[0];
// Each list indexes a fixed array of ClassListCapacity entries in DumpSections, so a longer list
// fails the build instead of writing past that array.
static_assert(sizeof DumpClassList / sizeof DumpClassList[0] <= ClassListCapacity, "raise ClassListCapacity");
static_assert(sizeof InstanceClassList / sizeof InstanceClassList[0] <= ClassListCapacity, "raise ClassListCapacity");
