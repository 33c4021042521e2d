/*
 * Maps the command line onto the host image library. PrepareHostImage lets each scenario shape the
 * image options, builds the reference image, and keeps the frame-independent input in
 * FrameTemplate. It then applies the breakage options and runs each scenario's setUp.
 * RunEngineFrame starts every frame from a copy of FrameTemplate, adds the frame's mouse counts
 * and dt, and lets each scenario adjust the input before the engine frame runs. The readers return
 * zeroed values until the image is built.
 */
#include "EngineBridge.h"

#include <cstdio>

#include "CallChecks.h"
#include "ForeignCopyClaim.h"
#include "HostImage.h"
#include "StandinLog.h"
#include "scenarios/Scenario.h"

namespace {

constexpr uint32_t ChaseCameraTable = 0x1E53EC0;  // chase camera virtual table
constexpr uint32_t PlayerInputTable = 0x1E50618;  // player input virtual table
// Every other offset passed to --prehook-slot is taken as a slot of the chase camera table.
constexpr uint32_t PlayerInputSlot = 0x148;       // the one slot the engine uses in the player input table

struct NamedDamage {
    const char* name;
    standin::TableDamage damage;
};

// Maps the names accepted in options.hostileTables to a kind of table damage. A name that matches
// no entry does nothing and raises no error.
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

// Always returns false, so callers can return it directly. The image library's reason is appended
// only when it is non-empty. For example, row 3 refused with no reason gives "--corrupt-row 0x3
// refused".
bool Refuse(std::string& error, const char* what, unsigned long value) {
    char text[200];
    const char* reason = standin::LastImageError();
    std::snprintf(text, sizeof(text), "%s 0x%lX refused%s%s", what, value, reason[0] ? ": " : "", reason);
    error = text;
    return false;
}

// Applies the breakage in a fixed order: signature rows, header fields, pre-hooked slots,
// redirected call sites, the foreign copy claim, then table damage. It stops at the first refusal;
// changes already made stay in the image.
bool ApplyBreakage(const StandinOptions& options, std::string& error) {
    for (int row : options.corruptRows) {
        if (!standin::CorruptSignatureRow(row)) return Refuse(error, "--corrupt-row", static_cast<unsigned long>(row));
        Step("image: signature row %d corrupted at %08lX", row,
             static_cast<unsigned long>(standin::CorruptedByteAddress(row)));
    }
    for (const HeaderChange& change : options.headerChanges) {
        // Any field name other than sizeofimage or timestamp is treated as Machine.
        standin::HeaderField field = change.field == "sizeofimage" ? standin::HeaderField::SizeOfImage
                                     : change.field == "timestamp" ? standin::HeaderField::TimeDateStamp
                                                                   : standin::HeaderField::Machine;
        if (!standin::SetHeaderField(field, static_cast<uint32_t>(change.value))) {
            return Refuse(error, "--header", change.value);
        }
        Step("image: header %s set to 0x%lX", change.field.c_str(), change.value);
    }
    for (unsigned long offset : options.prehookSlots) {
        // For example, offset 0x148 pre-hooks the player input table, while 0x158 pre-hooks the
        // chase camera table.
        uint32_t table = offset == PlayerInputSlot ? PlayerInputTable : ChaseCameraTable;
        if (!standin::PreHookSlot(table, static_cast<uint32_t>(offset))) return Refuse(error, "--prehook-slot", offset);
        Step("image: slot +0x%lX of table %08lX pre-hooked", offset, static_cast<unsigned long>(table));
    }
    for (unsigned long site : options.prehookCallSites) {
        if (!standin::PreRedirectCallSite(static_cast<uint32_t>(site))) return Refuse(error, "--prehook-callsite", site);
        Step("image: call site %08lX pre-redirected", site);
    }
    // A value of 0 means no claim is requested.
    if (options.foreignCopyClaim != 0 && !HoldForeignCopyClaim(options.foreignCopyClaim)) {
        error = "--foreign-copy-claim refused";
        return false;
    }
    for (const std::string& kind : options.hostileTables) {
        for (const NamedDamage& named : DamageByName) {
            if (kind != named.name) continue;
            // The hostile tables are reported with value 0, so the message reads "<name> 0x0
            // refused".
            if (!standin::DamageEngineTables(named.damage)) return Refuse(error, kind.c_str(), 0);
            Step("image: engine tables damaged (%s)", named.name);
        }
    }
    return true;
}

// Flags can only be switched on here, and unknown names are ignored. FrameTemplate must be
// complete before the game thread copies it.
void KeepFrameSettings(const StandinOptions& options) {
    FrameTemplate.mouseReports = options.mouseReports;
    FrameTemplate.aimer = options.aimVariant;  // the aimer whose values the results report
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

// The scenarios shape the options before the build. The breakage and each setUp run only after the
// image exists, because they act on it.
bool PrepareHostImage(const StandinOptions& options, std::string& error) {
    standin::ImageOptions image;
    image.sensitivitySlider = static_cast<float>(options.slider);
    image.inputBools = static_cast<uint32_t>(options.inputBools);
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->shapeImage) scenario->shapeImage(options, image);
    }
    if (!standin::BuildReferenceImage(image)) {
        error = standin::LastImageError();
        // If the library gave no reason, a fixed text is used so error is never left empty on
        // failure.
        if (error.empty()) error = "BuildReferenceImage failed";
        return false;
    }
    KeepFrameSettings(options);
    if (!ApplyBreakage(options, error)) return false;
    for (const Scenario* scenario : Scenarios()) {
        // Setup stops at the first scenario that fails; that scenario has already filled in error.
        if (scenario->setUp && !scenario->setUp(options, error)) return false;
    }
    return true;
}

void CreateDirectInputMouse() { standin::SetDirectInputMouse(true); }

void RunEngineFrame(const FramePlan& plan) {
    // Works on a copy, so a scenario's change to one frame's input never carries over into the
    // next frame.
    standin::FrameInput input = FrameTemplate;
    input.mouseX = plan.counts.x;
    input.mouseY = plan.counts.y;
    input.dt = static_cast<float>(plan.dt);
    for (const Scenario* scenario : Scenarios()) {
        if (scenario->enterFrame) scenario->enterFrame(plan, input);
    }
    standin::EngineFrame(input);
}

// Reads the engine state with a first argument of 0 and the aimer kept from the options, so the
// reported aimer values match --aim-variant's choice.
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

unsigned ConventionFaultCount() { return standin::ConventionFaultCount(); }

// Formats each stored fault as "frame N site offset: detail". Offsets up to 0xFFFF get a "+0x"
// prefix, so 0x158 prints as "+0x158". Larger values print bare, so 0x1E53EC0 prints as "1E53EC0".
// Each line is cut at 199 characters.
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
