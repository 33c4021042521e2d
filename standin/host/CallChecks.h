// Calling-convention checks around every call the engine makes into code that a plug-in may own: the
// virtual-table slots it calls and the two script-executor call sites. A host function that pops the
// wrong number of bytes, changes EBX/ESI/EDI/EBP, leaves the x87 stack unbalanced or returns with the
// direction flag set would crash the real game sooner or later; here the call is repaired on the spot
// and recorded as a fault, and the run fails with its own exit code.
#pragma once
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <utility>

namespace standin {

// The record the checking thunk works on; the layout is fixed by its hand-written code.
struct CheckedCallFrame {
    uint32_t target;         // +0  function to call
    uint32_t self;           // +4  ECX
    uint32_t argc;           // +8  stack arguments
    const uint32_t* args;    // +12 first argument first
    CheckedCallFrame* prev;  // +16 the enclosing checked call (calls may nest)
    uint32_t savedEsp;       // +20 ESP before the arguments were pushed = what the callee must leave
    uint32_t afterEsp;       // +24 registers as the callee left them
    uint32_t afterEbx;       // +28
    uint32_t afterEsi;       // +32
    uint32_t afterEdi;       // +36
    uint32_t afterEbp;       // +40
    uint16_t fpuBefore;      // +44 x87 status word before and after (TOP in bits 11..13)
    uint16_t fpuAfter;       // +46
    uint32_t flagsAfter;     // +48 EFLAGS after the call
    uint32_t result;         // +52 EAX
};

// Sentinels the thunk loads into the callee-saved registers before each call.
constexpr uint32_t SentinelEbx = 0x5EB1B1B1;
constexpr uint32_t SentinelEsi = 0x5E515151;
constexpr uint32_t SentinelEdi = 0x5ED1D1D1;
constexpr uint32_t SentinelEbp = 0x5EB9B9B9;

uint32_t RunCheckedInt(CheckedCallFrame& frame);
float RunCheckedFloat(CheckedCallFrame& frame);

// Compares the frame with what the convention demands; records a fault for site when it differs.
void CheckCallFrame(const CheckedCallFrame& frame, const char* site, uint32_t offset, bool floatResult);

// The script-executor call sites: their entry stubs save the registers right before the signature
// bytes run, their exit stubs record what came back and repair it. RunScriptFunction checks after each run.
uint32_t SiteSaveAddress();
uint32_t SiteExitAddress(bool callFunction);
void CheckSiteRun(bool callFunction);

// Faults so far (game thread writes; read once the game thread has stopped its frames).
struct ConventionFault {
    uint64_t frame;        // engine frame in which it happened
    const char* site;      // "chase camera slot", "player input slot", "call site"
    uint32_t offset;       // slot offset or call-site address
    char detail[96];       // what differed
};
uint32_t ConventionFaultCount();
const ConventionFault* ConventionFaults(uint32_t* stored);  // the first few, with their number

template <class T>
inline uint32_t ArgumentWord(T value) {
    static_assert(sizeof(T) <= 4, "host arguments are 32-bit");
    uint32_t word = 0;
    std::memcpy(&word, &value, sizeof(T));
    return word;
}

// A call through a slot, checked: Slot<F>(object, offset)(object, args...) reads the same as a plain
// call of the slot's function pointer but runs through the thunk.
template <class F>
struct CheckedSlotCall {
    uint32_t target;
    const char* site;
    uint32_t offset;

    template <class... A>
    auto operator()(uint32_t self, A... args) const -> decltype(std::declval<F>()(self, args...)) {
        using R = decltype(std::declval<F>()(self, args...));
        const uint32_t words[sizeof...(A) + 1] = {ArgumentWord(args)..., 0};
        CheckedCallFrame frame{};
        frame.target = target;
        frame.self = self;
        frame.argc = sizeof...(A);
        frame.args = words;
        if constexpr (std::is_same<R, float>::value) {
            const float result = RunCheckedFloat(frame);
            CheckCallFrame(frame, site, offset, true);
            return result;
        } else {
            const uint32_t result = RunCheckedInt(frame);
            CheckCallFrame(frame, site, offset, false);
            if constexpr (std::is_void<R>::value) {
                (void)result;
                return;
            } else if constexpr (std::is_pointer<R>::value) {
                return reinterpret_cast<R>(static_cast<uintptr_t>(result));
            } else {
                return static_cast<R>(result);
            }
        }
    }
};

}  // namespace standin
