#include "AimScenario.h"

#include <cmath>
#include <cwchar>

#include "EngineBridge.h"
#include "HostImage.h"
#include "StandinLog.h"

namespace {

const wchar_t* const AimNames[4] = {L"Update", L"ZBHijackAimer", L"DLC1HijackAimer", L"ZBMovementType_Tobrin_Takedown"};
const wchar_t* const PathNames[] = {L"event", L"call", L"both"};  // 1, 2, 3
const wchar_t* const TargetNames[] = {L"aimer", L"zb", L"dlc1", L"numbered-class", L"case-function", L"case-class"};
const wchar_t* const CallerNames[] = {L"class", L"function", L"chain4", L"chain5", L"case-decoy"};  // 1..5

template <size_t N>
int IndexIn(const wchar_t* const (&list)[N], const std::wstring& value) {
    for (size_t i = 0; i < N; ++i)
        if (value == list[i]) return static_cast<int>(i);
    return -1;
}

bool Number(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    value = std::wcstod(text.c_str(), &end);
    return *end == L'\0' && std::isfinite(value);
}

bool WholeNumber(const std::wstring& text, int low, int high, int& value) {
    double v = 0;
    if (!Number(text, v) || v != std::floor(v) || v < low || v > high) return false;
    value = static_cast<int>(v);
    return true;
}

std::vector<std::wstring> Split(const std::wstring& text, wchar_t separator) {
    std::vector<std::wstring> parts;
    size_t start = 0;
    for (;;) {
        const size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::wstring::npos ? std::wstring::npos : at - start));
        if (at == std::wstring::npos) return parts;
        start = at + 1;
    }
}

// "X@A:B"
bool FrameRangeAfterAt(const std::wstring& value, std::wstring& head, int& first, int& last) {
    const std::vector<std::wstring> at = Split(value, L'@');
    if (at.size() != 2) return false;
    const std::vector<std::wstring> range = Split(at[1], L':');
    head = at[0];
    return range.size() == 2 && WholeNumber(range[0], 0, 10000000, first) && WholeNumber(range[1], 0, 10000000, last) &&
           last >= first;
}

bool ParseView(const std::wstring& value, AimViewChange& view) {
    const std::vector<std::wstring> p = Split(value, L':');
    if (p.size() != 4 && p.size() != 5) return false;
    int zoomed = 0;
    if (!WholeNumber(p[0], 0, 10000000, view.frame) || !WholeNumber(p[1], 0, 1, zoomed) || !Number(p[2], view.fov) ||
        !Number(p[3], view.remoteFov))
        return false;
    view.zoomed = zoomed != 0;
    view.split = p.size() == 5;
    return !view.split || p[4] == L"split";
}

bool InRange(const AimFrameOverride& o, long long frame) { return frame >= o.first && frame <= o.last; }

// "NAME" or "NAME@A:B"
template <size_t N>
bool ParseChoice(const std::wstring& value, const wchar_t* const (&names)[N], int offset, std::vector<AimChoice>& out) {
    AimChoice choice;
    std::wstring head = value;
    if (value.find(L'@') != std::wstring::npos && !FrameRangeAfterAt(value, head, choice.first, choice.last)) return false;
    choice.value = IndexIn(names, head);
    if (choice.value < 0) return false;
    choice.value += offset;
    out.push_back(choice);
    return true;
}

int ChoiceFor(const std::vector<AimChoice>& choices, long long frame, int fallback) {
    int value = fallback;
    for (const AimChoice& c : choices)
        if (c.first > c.last || (frame >= c.first && frame <= c.last)) value = c.value;
    return value;
}

}  // namespace

bool IsAimOption(const std::wstring& name) {
    static const wchar_t* const names[] = {L"--aim-path", L"--aim-target", L"--takedown-caller", L"--aim-yaw-rate",
                                           L"--aim-pitch-scale", L"--aim-limits", L"--aim-view", L"--aim-null",
                                           L"--aim-dt", L"--aim-name-at", L"--aim-name-late", L"--aim-factors"};
    return IndexIn(names, name) >= 0;
}

bool ParseAimOption(const std::wstring& name, const std::wstring& value, AimScenarioOptions& aim) {
    if (name == L"--aim-path") {
        aim.path = IndexIn(PathNames, value) + 1;
        return aim.path > 0;
    }
    if (name == L"--aim-target") return ParseChoice(value, TargetNames, 0, aim.targets);
    if (name == L"--takedown-caller") return ParseChoice(value, CallerNames, 1, aim.callers);
    if (name == L"--aim-yaw-rate") {
        aim.tuningSet |= 1;
        return Number(value, aim.yawRate);
    }
    if (name == L"--aim-pitch-scale") {
        aim.tuningSet |= 2;
        return Number(value, aim.pitchScale);
    }
    if (name == L"--aim-limits") {
        const std::vector<std::wstring> p = Split(value, L':');
        aim.tuningSet |= 4;
        return p.size() == 2 && Number(p[0], aim.pitchMin) && Number(p[1], aim.pitchMax);
    }
    if (name == L"--aim-factors") {
        const std::vector<std::wstring> p = Split(value, L',');
        aim.tuningSet |= 8;
        return p.size() == 2 && Number(p[0], aim.aimFactorX) && Number(p[1], aim.aimFactorY);
    }
    if (name == L"--aim-view") {
        AimViewChange view;
        if (!ParseView(value, view)) return false;
        aim.views.push_back(view);
        return true;
    }
    if (name == L"--aim-null" || name == L"--aim-dt") {
        AimFrameOverride o;
        std::wstring head;
        if (!FrameRangeAfterAt(value, head, o.first, o.last)) return false;
        if (name == L"--aim-dt") {
            o.kind = "dt";
            if (!Number(head, o.dt) || o.dt < 0.0) return false;
        } else {
            if (head != L"owner" && head != L"limits" && head != L"locals") return false;
            o.kind = head == L"owner" ? "owner" : head == L"limits" ? "limits" : "locals";
        }
        aim.overrides.push_back(o);
        return true;
    }
    if (name == L"--aim-name-at") {
        const std::vector<std::wstring> p = Split(value, L'=');
        const int which = p.size() == 2 ? IndexIn(AimNames, p[0]) : -1;
        return which >= 0 && WholeNumber(p[1], 0, 1000000, aim.nameAt[which]);
    }
    if (name == L"--aim-name-late") {
        const std::vector<std::wstring> p = Split(value, L'@');
        aim.lateName = p.size() == 2 ? IndexIn(AimNames, p[0]) : -1;
        return aim.lateName >= 0 && WholeNumber(p[1], 0, 10000000, aim.lateFrame);
    }
    return false;
}

void ApplyAimImageOptions(const AimScenarioOptions& aim, standin::ImageOptions& image) {
    for (int i = 0; i < 4; ++i) image.aimNameAt[i] = aim.nameAt[i];
    image.lateAimName = aim.lateName;
    image.aimScenarios = aim.scenarios;
}

void ApplyAimSetup(const AimScenarioOptions& aim) {
    const float keep = std::nanf("");
    standin::SetAimerTuning((aim.tuningSet & 1) ? static_cast<float>(aim.yawRate) : keep,
                            (aim.tuningSet & 2) ? static_cast<float>(aim.pitchScale) : keep,
                            (aim.tuningSet & 4) ? static_cast<float>(aim.pitchMin) : keep,
                            (aim.tuningSet & 4) ? static_cast<float>(aim.pitchMax) : keep);
    if (aim.tuningSet & 8) standin::SetInputAimFactors(static_cast<float>(aim.aimFactorX), static_cast<float>(aim.aimFactorY));
}

void PrepareAimFrame(const AimScenarioOptions& aim, long long frame, FramePlan& plan) {
    for (const AimViewChange& view : aim.views) {
        if (view.frame != frame) continue;
        standin::SetAimersView(view.zoomed, static_cast<float>(view.fov), static_cast<float>(view.remoteFov), view.split);
    }
    if (aim.lateName >= 0 && aim.lateFrame == frame) {
        const int32_t index = standin::ReleaseLateAimName();
        if (index >= 0) Step("game: aim name added to the name table at index %ld in frame %lld", static_cast<long>(index), frame);
    }
    bool owner = true;
    bool limits = true;
    plan.aimPath = aim.path;
    // zb and dlc1 are the aimer's own Update with that class; the decoys follow them.
    const int target = ChoiceFor(aim.targets, frame, 0);
    if (target == 1 || target == 2) plan.aimVariant = target - 1;
    plan.aimTarget = target >= 3 ? target - 2 : 0;
    plan.takedownCaller = ChoiceFor(aim.callers, frame, 1);
    plan.aimNullLocals = false;
    plan.aimDt = -1.0;
    for (const AimFrameOverride& o : aim.overrides) {
        if (!InRange(o, frame)) continue;
        if (o.kind == "owner") owner = false;
        if (o.kind == "limits") limits = false;
        if (o.kind == "locals") plan.aimNullLocals = true;
        if (o.kind == "dt") plan.aimDt = o.dt;
    }
    standin::SetAimerLinks(owner, limits);
}

void ApplyAimFrame(const FramePlan& plan, standin::FrameInput& input) {
    input.aimBothPaths = plan.aimPath == 3;
    input.aimPath = plan.aimPath == 2 ? standin::ScriptPath::CallFunction : standin::ScriptPath::ProcessEvent;
    input.aimTarget = static_cast<standin::AimTarget>(plan.aimTarget);
    if (plan.takedown) input.takedown = static_cast<standin::Takedown>(plan.takedownCaller);
    input.aimNullLocals = plan.aimNullLocals;
    input.aimDt = static_cast<float>(plan.aimDt);
}

AimRunValues TakeAimRunValues() {
    AimRunValues values;
    if (!standin::ImageBuilt()) return values;
    const standin::AimRunRecord r = standin::TakeAimRunRecord();
    values.path = r.path;
    values.inputBefore = r.inputBefore;
    values.inputAfter = r.inputAfter;
    values.pitchBefore = r.pitchBefore;
    values.pitchAfter = r.pitchAfter;
    values.fov = r.fov;
    values.zoomed = r.zoomed;
    values.remoteFov = r.remoteFov;
    return values;
}
