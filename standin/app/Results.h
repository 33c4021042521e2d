// The results file: a summary block and then one CSV row per frame.
//
//   summary,frames,120
//   summary,final_yaw,1234
//   ... (curve_position, view_pitch, aim_yaw_input, aim_pitch, aim_yaw, total counts, stock calls)
//   <empty line>
//   frame,counts_x,counts_y,aim,yaw,curve_position,view_pitch,aim_yaw_input,aim_pitch,aim_yaw,...
//   0,10,0,0,...
// The frame columns are tables of (name, how the cell is made): the game loop's own in Results.cpp, then
// each scenario's (scenarios/ScenarioList.cpp) in list order; header and rows both come from them.
// standin/README.md lists what each column means.
#pragma once
#include <string>
#include <vector>

#include "ResultCells.h"

struct StandinOptions;
struct CameraValues;
struct EngineCounts;

// The game thread's frames (GameRecords) and every scenario's columns and summary lines; call once the
// game thread has ended.
bool WriteResults(const std::wstring& path, const StandinOptions& options, const CameraValues& final,
                  const EngineCounts& counts);
