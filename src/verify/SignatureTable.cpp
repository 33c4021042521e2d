#include "verify/SignatureTable.h"

// Rows 15, 18-24 and 27-29 are little-endian virtual-table slot contents (the stock functions the fix
// exchanges or calls); rows 33 and 34 hold the two relative calls of ProcessInternal (row 32) that get
// retargeted. The remaining rows guard the input path and engine structures the hooks and dumps read.
const SignatureEntry SignatureTable[SignatureCount] = {
    {"entry point jmp [_CorExeMain] (mixed-mode C++/CLI exe)", 0x18F44F6,  // 1
     "FF 25 80 3A A7 01"},
    {"DirectInput mouse cooperative level (NONEXCLUSIVE|FOREGROUND)", 0x158D4ED,  // 2
     "A1 68 C4 46 02 8B 08 8B 51 20 50 FF D2 A1 68 C4 46 02 8B 56 68 8B 08 6A 06 52 "
     "50 8B 41 34 FF D0"},
    {"DirectInput mouse drain GetDeviceData(0x14)", 0x158E87C,  // 3
     "A1 68 C4 46 02 8B 08 33 DB 53 8D 54 24 ?? 52 8D 54 24 ?? 52 6A 14 50 8B 41 28 "
     "FF D0"},
    {"mouse X record time stamp delta (viewport+0x184)", 0x158E8E4,  // 4
     "8B 44 24 ?? 8B 3C F0 8B 4C F0 04 8B C7 2B 83 84 01 00 00"},
    {"mouse X InputAxis(MouseX, counts, dt, bGamepad=0)", 0x158E97D,  // 5
     "8B 6D 00 89 44 24 ?? DB 44 24 ?? 6A 00 85 C0 7D 06 D8 05 50 F2 A8 01 D8 0D A4 "
     "11 A9 01 A1 C8 B2 43 02 83 EC 08 F3 0F 2A C1 8B 0D CC B2 43 02 D9 5C 24 04 F3 "
     "0F 11 04 24 51 50 8B C5 8B 6C 24 ?? 6A 00 52 8B 50 18 8B CD FF D2"},
    {"mouse Y record time stamp delta (viewport+0x188)", 0x158EA1C,  // 6
     "8B 44 24 ?? 8B 3C F0 8B 4C F0 04 8B C7 2B 83 88 01 00 00"},
    {"mouse Y InputAxis(MouseY, counts, dt, bGamepad=0)", 0x158EA41,  // 7
     "8B 6D 00 89 44 24 ?? DB 44 24 ?? 6A 00 85 C0 7D 06 D8 05 50 F2 A8 01 D8 0D A4 "
     "11 A9 01 A1 D4 B2 43 02 83 EC 08 F3 0F 2A C1 8B 0D D0 B2 43 02 D9 5C 24 04 F3 "
     "0F 11 04 24 50 51 8B C5 8B 6C 24 ?? 6A 00 52 8B 50 18 8B CD FF D2"},
    {"game's own EasyHook detour install on User32!GetCursorPos", 0x12454D2,  // 8
     "50 6A 00 68 80 0E 24 01 56 C7 00 00 00 00 00 FF 15 2C 30 A7 01"},
    {"GetCursorPos detour handler (caches the point)", 0x1240E80,  // 9
     "68 14 1B 46 02 FF 15 00 37 A7 01 83 F8 01 75 19"},
    {"FName::ToString: GNames.Data[Index]", 0x5AA4E1,  // 10
     "A1 54 B9 42 02 8B 34 B0"},
    {"FName::ToString: FNameEntry flags +0x08, text +0x10", 0x5AA53D,  // 11
     "F6 46 08 01 74 05 8D 46 10 EB 1B 83 C6 10"},
    {"UObject::GetOutermost: Outer at +0x24", 0x5AA9F7,  // 12
     "8B 46 24 85 C0 74 08 8B F0 85 F6 75 F3"},
    {"GObjObjects(InIndex)==NULL check", 0x5B187F,  // 13
     "A1 84 B9 42 02 83 3C B8 00"},
    {"FObjectIterator: GObjObjects.Num() bound", 0x5CAAFD,  // 14
     "A1 88 B9 42 02 3B F0"},
    {"vtable QRInput/ZBInput +0x148 = UPlayerInput axis accumulate", 0x1E50760,  // 15
     "00 EC B4 00", SignatureKind::Slot},
    {"UPlayerInput::InputAxis: MouseX check, LastAxisKeyName = Key (+0xF0)", 0xB577A8,  // 16
     "3B 05 C8 B2 43 02 75 35 3B 15 CC B2 43 02"},
    {"UPlayerInput::InputAxis: LastAxisKeyName store before the bindings run", 0xB577F6,  // 17
     "89 81 F0 00 00 00 D9 44 24 20 89 91 F4 00 00 00"},
    {"vtable chase camera +0x130 = updateInput", 0x1E53FF0,  // 18
     "B0 4F EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x13C = GetTweakYaw", 0x1E53FFC,  // 19
     "40 51 EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x140 = disguise dutching (yaw delta)", 0x1E54000,  // 20
     "60 75 EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x144 = combat rotation (yaw delta)", 0x1E54004,  // 21
     "F0 5A EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x150 = initial rotation (yaw delta)", 0x1E54010,  // 22
     "40 5E EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x154 = Kismet set yaw", 0x1E54014,  // 23
     "60 60 EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x19C = obstruction rotation speed", 0x1E5405C,  // 24
     "D0 69 EE 00", SignatureKind::Slot},
    {"update: yaw += dutching (fiadd [esi+0xF4] after the call)", 0xEE8870,  // 25
     "FF D2 DA 86 F4 00 00 00 E8"},
    {"update: yaw = Kismet set yaw (mov [esi+0xF4], eax)", 0xEE88DD,  // 26
     "FF D0 8D 4C 24 68 51 8D 8E F0 00 00 00 89 86 F4 00 00 00"},
    {"vtable chase camera +0x158 = getNewCurvePosition", 0x1E54018,  // 27
     "20 76 EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x15C = getCurveCameraOffset", 0x1E5401C,  // 28
     "A0 51 EE 00", SignatureKind::Slot},
    {"vtable chase camera +0x160 = GetCurvePOIOffset", 0x1E54020,  // 29
     "20 52 EE 00", SignatureKind::Slot},
    {"getCurveCameraOffset: m_settings (+0x98), curve min/max X (+0x308/+0x30C)", 0xEE51A0,  // 30
     "8B 91 98 00 00 00 8B 44 24 04 F3 0F 10 8A 08 03 00 00 F3 0F 10 82 0C 03 00 00"},
    {"GetCurvePOIOffset: m_settings (+0x98), parameter A (+0xDC)", 0xEE5220,  // 31
     "8B 44 24 04 0F 57 C0 8B 89 98 00 00 00 F3 0F 10 89 DC 00 00 00"},
    {"UObject::ProcessInternal: Stack.Node (+0x10) function flags", 0x570400,  // 32
     "83 EC 58 A1 00 BA 34 02 33 C4 89 44 24 54 53 8B 5C 24 64 55 56 8B 74 24 68 8B "
     "46 10 8B A8 8C 00 00 00"},
    {"UObject::CallFunction: script function -> ProcessInternal(NewStack, Result)", 0x57A901,  // 33
     "51 8D 55 A8 52 8B CB E8 F3 5A FF FF"},
    {"UObject::ProcessEvent: ProcessInternal(Stack, Parms + ReturnValueOffset)", 0x576A9C,  // 34
     "52 8D 45 9C 50 C7 45 FC 01 00 00 00 E8 53 99 FF FF"},
    {"FFrame ctor: Node +0x10, Object +0x14", 0x575136,  // 35
     "89 5E 10 89 46 14"},
    {"FFrame ctor: PreviousFrame +0x20, Code +0x18, Locals +0x1C", 0x575178,  // 36
     "89 46 20 89 4E 18 89 56 1C"},
};
