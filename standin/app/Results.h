// The results file: a summary block and then one CSV row per frame.
//
//   summary,frames,120
//   summary,final_yaw,1234
//   ... (curve_position, view_pitch, aim_yaw_input, aim_pitch, aim_yaw, total counts, stock calls)
//   <empty line>
//   frame,counts_x,counts_y,aim,yaw,curve_position,view_pitch,aim_yaw_input,aim_pitch,aim_yaw,...
//   0,10,0,0,...
// The frame columns are one table in Results.cpp (name and how the cell is made from a FrameRecord);
// header and rows both come from it. standin/README.md lists what each column means.
#pragma once
#include <string>
#include <vector>

#include "GameLoop.h"

bool WriteResults(const std::wstring& path, const std::vector<FrameRecord>& records, const CameraValues& final,
                  const EngineCounts& counts);
