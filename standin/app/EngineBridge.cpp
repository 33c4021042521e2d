#include "EngineBridge.h"

#include <cstdio>

#include "CallChecks.h"
#include "AimScenario.h"
#include "HostImage.h"
#include "PluginLogWait.h"
#include "StandinLog.h"

namespace {

constexpr uint32_t ChaseCameraTable = 0x1E53EC0;  // chase camera virtual table
constexpr uint32_t PlayerInputTable = 0x1E50618;  // player input virtual table
constexpr uint32_t PlayerInputSlot = 0x148;       // the one slot the engine uses in the player input table

struct NamedDamage {
    const char* name;
    standin::TableDamage damage;
};

const NamedDamage DamageByName[] = {
    {"null-names", standin::TableDamage::NullNameEntries},
    {"garbage-names", standin::TableDamage::GarbageNameEntries},
    {"unreadable-name-entry", standin::TableDamage::UnreadableNameEntry},
    {"unreadable-names-page", standin::TableDamage::UnreadableNamesPage},
    {"unreadable-object", standin::TableDamage::UnreadableObject},
    {"outer-loop", standin::TableDamage::LoopingOuter},
    {"names-data-null", standin::TableDamage::NamesDataNull},
    {"names-count-small", standin::TableDamage::NamesCountTooSmall},
    {"names-count-large", standin::TableDamage::NamesCountTooLarge},
    {"objects-count-small", standin::TableDamage::ObjectsCountTooSmall},
    {"objects-count-large", standin::TableDamage::ObjectsCountTooLarge},
    {"unreadable-object-slots", standin::TableDamage::UnreadableObjectSlots},
};

standin::FrameInput FrameTemplate;  // settings every frame shares; written before the game thread starts
standin::FrameExtras ExtrasTemplate;           // the same for the camera-fix scenario options
std::vector<std::vector<float>> DeltasX, DeltasY;  // raw deltas per frame; read-only once frames run

standin::CurveShape ShapeByName(const std::string& name) {
    if (name == "turning") return standin::CurveShape::TurningPoint;
    if (name == "flat") return standin::CurveShape::Flat;
    if (name == "falling") return standin::CurveShape::Falling;
    if (name == "nan-band") return standin::CurveShape::NanBand;
    if (name == "inf-band") return standin::CurveShape::InfiniteBand;
    if (name == "noise") return standin::CurveShape::Noise;
    if (name == "unwritten-band") return standin::CurveShape::UnwrittenBand;
    return standin::CurveShape::Monotonic;
}

bool Refuse(std::string& error, const char* what, unsigned long value) {
    char text[200];
    const char* reason = standin::LastImageError();
    std::snprintf(text, sizeof(text), "%s 0x%lX refused%s%s", what, value, reason[0] ? ": " : "", reason);
    error = text;
    return false;
}

bool ApplyBreakage(const StandinOptions& options, std::string& error) {
    for (int row : options.corruptRows) {
        if (!standin::CorruptSignatureRow(row)) return Refuse(error, "--corrupt-row", static_cast<unsigned long>(row));
        Step("image: signature row %d corrupted at %08lX", row,
             static_cast<unsigned long>(standin::CorruptedByteAddress(row)));
    }
    for (const HeaderChange& change : options.headerChanges) {
        standin::HeaderField field = change.field == "sizeofimage" ? standin::HeaderField::SizeOfImage
                                     : change.field == "timestamp" ? standin::HeaderField::TimeDateStamp
                                                                   : standin::HeaderField::Machine;
        if (!standin::SetHeaderField(field, static_cast<uint32_t>(change.value))) {
            return Refuse(error, "--header", change.value);
        }
        Step("image: header %s set to 0x%lX", change.field.c_str(), change.value);
    }
    for (unsigned long offset : options.prehookSlots) {
        uint32_t table = offset == PlayerInputSlot ? PlayerInputTable : ChaseCameraTable;
        if (!standin::PreHookSlot(table, static_cast<uint32_t>(offset))) return Refuse(error, "--prehook-slot", offset);
        Step("image: slot +0x%lX of table %08lX pre-hooked", offset, static_cast<unsigned long>(table));
    }
    for (unsigned long site : options.prehookCallSites) {
        if (!standin::PreRedirectCallSite(static_cast<uint32_t>(site))) return Refuse(error, "--prehook-callsite", site);
        Step("image: call site %08lX pre-redirected", site);
    }
    for (const std::string& kind : options.hostileTables) {
        for (const NamedDamage& named : DamageByName) {
            if (kind != named.name) continue;
            if (!standin::DamageEngineTables(named.damage)) return Refuse(error, kind.c_str(), 0);
            Step("image: engine tables damaged (%s)", named.name);
        }
    }
    return true;
}

void KeepCameraFixSettings(const CameraFixOptions& options) {
    ExtrasTemplate.inputScript = options.inputScript;
    ExtrasTemplate.keepFlags = options.presetFlags;
    for (const RawDelta& raw : options.deltas) {
        std::vector<std::vector<float>>& table = raw.y ? DeltasY : DeltasX;
        if (table.size() <= static_cast<size_t>(raw.frame)) table.resize(static_cast<size_t>(raw.frame) + 1);
        table[static_cast<size_t>(raw.frame)].push_back(raw.delta);
    }
    if (options.presetFlags) {
        standin::PresetCameraFlags(0, static_cast<uint32_t>(options.presetChaseFlags),
                                   static_cast<uint32_t>(options.presetSettingsFlags));
    }
}

void KeepFrameSettings(const StandinOptions& options) {
    FrameTemplate.mouseReports = options.mouseReports;
    FrameTemplate.mouseKeys = static_cast<standin::MouseKeys>(options.strict.mouseKeys);
    FrameTemplate.chaseWhileAiming = options.strict.aimWithCamera;
    FrameTemplate.aimer = options.aimVariant;
    FrameTemplate.stickX = static_cast<float>(options.stickX);
    FrameTemplate.stickY = static_cast<float>(options.stickY);
    for (const std::string& name : options.automatic) {
        if (name == "moving") FrameTemplate.playerMoving = true;
        if (name == "scripted-view") FrameTemplate.scriptedView = true;
        if (name == "disguise") FrameTemplate.disguiseDutching = true;
        if (name == "combat") FrameTemplate.combatFraming = true;
        if (name == "initial-rotation") FrameTemplate.initialRotation = true;
        if (name == "kismet") FrameTemplate.kismetYaw = true;
        if (name == "obstruction") FrameTemplate.obstruction = true;
    }
}

}  // namespace

bool PrepareHostImage(const StandinOptions& options, std::string& error) {
    standin::ImageOptions image;
    image.curve = ShapeByName(options.curveShape);
    image.farAimNames = options.aimNameFar;
    image.wideAimNames = options.wideAimNames;
    image.sensitivitySlider = static_cast<float>(options.slider);
    image.inputBools = static_cast<uint32_t>(options.inputBools);
    image.mouseNameNumber = options.strict.mouseNameNumber;
    image.extraChaseCameras = options.strict.extraCameras;
    ApplyAimImageOptions(options.aim, image);
    if (!standin::BuildReferenceImage(image)) {
        error = standin::LastImageError();
        if (error.empty()) error = "BuildReferenceImage failed";
        return false;
    }
    KeepFrameSettings(options);
    KeepCameraFixSettings(options.cameraFix);
    ApplyCurveRunOptions(options.curve, PluginLogPath(options));
    ApplyAimSetup(options.aim);
    return ApplyBreakage(options, error);
}

void CreateDirectInputMouse() { standin::SetDirectInputMouse(true); }

void RunEngineFrame(const FramePlan& plan) {
    standin::FrameInput input = FrameTemplate;
    input.mouseX = plan.counts.x;
    input.mouseY = plan.counts.y;
    input.dt = static_cast<float>(plan.dt);
    input.aiming = plan.aim;
    input.aimer = plan.aimVariant;
    input.aimBothPaths = plan.aim;
    input.takedown = plan.takedown ? standin::Takedown::Direct : standin::Takedown::None;
    input.chaseCamera = !plan.noCamera;
    input.obstructionNull = plan.obstructionNull;
    standin::FrameExtras extras = ExtrasTemplate;
    const size_t frame = static_cast<size_t>(plan.frame);
    if (frame < DeltasX.size() && !DeltasX[frame].empty()) {
        extras.deltasX = DeltasX[frame].data();
        extras.deltaXCount = static_cast<int>(DeltasX[frame].size());
    }
    if (frame < DeltasY.size() && !DeltasY[frame].empty()) {
        extras.deltasY = DeltasY[frame].data();
        extras.deltaYCount = static_cast<int>(DeltasY[frame].size());
    }
    input.extras = &extras;
    input.camera = plan.extraCamera >= 0 ? plan.extraCamera : plan.curve.camera;
    input.curveSetsChaseBits = plan.curve.stockSetsBits;
    BeginCurveFrame(plan.curve);
    ApplyAimFrame(plan, input);
    standin::EngineFrame(input);
    EndCurveFrame(plan.curve);
}

CameraValues ReadCameraValues() {
    CameraValues values;
    if (!standin::ImageBuilt()) return values;
    standin::EngineState state = standin::ReadEngineState(0, FrameTemplate.aimer);
    values.yaw = state.cameraYaw;
    values.curvePosition = state.curvePosition;
    values.viewPitch = state.viewPitch;
    values.aimYawInput = state.aimYawInput;
    values.aimPitch = state.aimPitchValue;
    values.aimYaw = state.aimYaw;
    return values;
}

EngineCounts ReadEngineCounts() {
    EngineCounts counts;
    if (!standin::ImageBuilt()) return counts;
    standin::StockCalls calls = standin::ReadStockCalls();
    counts.axisAccumulate = calls.axisAccumulate;
    counts.getTweakYaw = calls.getTweakYaw;
    counts.curvePosition = calls.getNewCurvePosition;
    counts.aimerUpdates = calls.aimerUpdates;
    counts.foreignForwarder = standin::ForeignForwarderCalls();
    return counts;
}

standin::FrameProbe ReadFrameProbe() { return standin::Probe; }

unsigned ConventionFaultCount() { return standin::ConventionFaultCount(); }

std::vector<std::string> ConventionFaultLines() {
    std::vector<std::string> lines;
    uint32_t stored = 0;
    const standin::ConventionFault* faults = standin::ConventionFaults(&stored);
    for (uint32_t i = 0; i < stored; ++i) {
        char line[200];
        std::snprintf(line, sizeof line, "frame %llu %s %s%lX: %s", static_cast<unsigned long long>(faults[i].frame),
                      faults[i].site, faults[i].offset > 0xFFFF ? "" : "+0x", static_cast<unsigned long>(faults[i].offset),
                      faults[i].detail);
        lines.push_back(line);
    }
    return lines;
}
