// Who takes the mouse, decided by frames. Within a frame the host hands every input event to the axis hook
// first, then updates its chase cameras (updateInput, GetTweakYaw, the automatic moves, the curve step) and
// runs the aimer's script: so the first axis event after any update begins the next frame, and a camera or
// aimer that updated after the previous batch of events is taking the next batch, however long its frame
// was. The time window then only decides for events of frames that had no update before them (a menu, a
// cutscene): those go to the game once no camera or aimer has run for 50 ms.
// Game thread only, like the sums they go with.
#pragma once
#include "fix/FixState.h"

// The axis hook, at every axis event (mouse or not) before it decides: true while the event belongs to the
// batch that began right after an update.
bool NoteAxisEvent(double now);

// The axis hook's decision for a mouse event: the batch follows an update, or a chase camera or aimer ran
// less than 50 ms ago.
bool MouseIsLive(bool batchFollowsUpdate, double now);

// A chase camera's GetTweakYaw or curve step, or an aim computation, at now with the frame time the host
// passed it: keeps the frame count (an update half a frame after the previous one, with no events between,
// is the next frame) and returns the object's slot for this frame.
CameraInputSlot& BeginObjectUpdate(const void* object, double now, float dt);

// Called where an update's own work ends (after a curve search), so that the next object's update in the
// same frame is measured from here.
void EndObjectUpdate(double now);
