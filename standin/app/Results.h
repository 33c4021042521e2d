// The results file: a summary block and then one CSV row per frame.
//
//   summary,frames,120
//   summary,final_yaw,1234
//   ... (curve_position, view_pitch, aim_yaw_input, aim_pitch, aim_yaw, total counts, stock calls)
//   <empty line>
//   frame,counts_x,counts_y,aim,yaw,curve_position,view_pitch,aim_yaw_input,aim_pitch,aim_yaw,aim_path,
//   aim_input_before,aim_input_after,aim_pitch_before,aim_pitch_after,aim_fov,aim_zoomed,aim_remote_fov
//   0,10,0,0,...
#pragma once
#include <string>
#include <vector>

#include "GameLoop.h"

bool WriteResults(const std::wstring& path, const std::vector<FrameRecord>& records, const CameraValues& final,
                  const EngineCounts& counts);
