// What one engine frame did inside the chase camera's update, for the results file: the slot calls'
// outputs beside what the stock functions themselves returned, and the input axes as the events left
// them. Game thread; read after the frame.
#pragma once
#include <cstdint>

namespace standin {

struct FrameProbe {
    bool cameraUpdated;       // the chase camera's update ran this frame
    float aTurnEvents;        // aTurn / aLookUp right after the frame's axis events (before the input script)
    float aLookUpEvents;
    float tweakYawStock;      // what the stock GetTweakYaw returned this frame (0 when it did not run)
    float tweakYawOut;        // what the +0x13C slot call returned to the engine
    float dutching;           // outputs of +0x140, +0x144, +0x150 as the engine got them
    float combat;
    float initialRotation;
    int32_t kismetYawIn;      // yaw passed to +0x154 and what came back
    int32_t kismetYawOut;
    int32_t obstructionYawRate;  // first value of the +0x19C result (0 when it returned null)
    int32_t obstructionPitchRate;
    uint32_t settingsFlags;   // m_settings +0xA4 after the frame
    uint32_t chaseFlags;      // chase flags +0x120 after the frame
    float sinceInput;         // since-input times +0x124 / +0x128 / +0x12C after the frame
    float sinceX;
    float sinceY;
    int stockRows;            // of the nine slots and two call sites, how many hold the reference value
};

extern FrameProbe Probe;  // reset at the start of every EngineFrame

// Extra per-frame behaviour; each defaults to the engine's plain behaviour.
struct FrameExtras {
    const float* deltasX = nullptr;  // raw MouseX / MouseY axis deltas fed after the frame's counts, as is
    int deltaXCount = 0;
    const float* deltasY = nullptr;
    int deltaYCount = 0;
    bool inputScript = false;        // after the axis events: aTurn, aLookUp x the game slider, negated by the invert bits
    bool keepFlags = false;          // never clear chase bits 0x8000 / m_settings bits 0xC0 (only set them on request)
};

// Of the nine slots and two call sites a plug-in may take, how many still hold the reference value.
int StockRowsLeft();

// Preset bits ORed once into a chase camera's flags and its m_settings +0xA4.
void PresetCameraFlags(int camera, uint32_t chaseFlags, uint32_t settingsFlags);

}  // namespace standin
