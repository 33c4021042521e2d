// What an object dump of a stand-in dump scene must hold, computed from the scene's description
// (its table headers and every readable byte) by a reading of the dump rules written apart from the
// plug-in's code: a simulated memory in which a read succeeds only inside a described region.
#pragma once
#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace dumpmodel {

// Sparse memory of the described scene: byte regions keyed by start address, plus the two table
// headers, which come from the description rather than from memory.
struct Memory {
    std::map<uint32_t, std::vector<uint8_t>> regions;   // start -> bytes
    uint32_t namesData = 0, slotsData = 0;
    int32_t namesCount = 0;
    uint32_t slotCount = 0;

    // Byte-wise, like a copy that stops at the first unreadable byte.
    bool Read(void* out, uint32_t address, size_t length) const {
        // Addresses below 0x10000 fail even if a region covers them, so a null pointer plus a
        // field offset reads as unreadable.
        if (address < 0x10000) return false;
        uint8_t* dst = static_cast<uint8_t*>(out);
        for (size_t i = 0; i < length; ++i) {
            const uint32_t at = address + static_cast<uint32_t>(i);
            // upper_bound finds the first region starting after at, so the one before it is the
            // only region that can contain at. Example: with a region at 0x20000 of size 0x10, at
            // = 0x20010 picks it and fails the size check.
            auto it = regions.upper_bound(at);
            if (it == regions.begin()) return false;
            --it;
            if (at - it->first >= it->second.size()) return false;
            // Bytes before a failing one are already stored, so a false result can leave out
            // partly filled.
            dst[i] = it->second[at - it->first];
        }
        return true;
    }
    // Returns preset when all four bytes are unreadable; a partial read leaves a mix of read bytes
    // and preset bytes.
    uint32_t U32(uint32_t address, uint32_t preset = 0) const { uint32_t v = preset; Read(&v, address, 4); return v; }
};

// Reads whitespace-separated triples "word a b": gnames (hex data address, decimal count),
// gobjobjects (hex data address, decimal slot count), region (hex start, hex size, zero-filled)
// and bytes (hex address, hex byte string into the latest region). Other words are skipped
// together with their two operands, and bytes before any region are ignored.
inline Memory ParseDescription(const std::string& description) {
    Memory m;
    std::istringstream in(description);
    std::string word;
    std::vector<uint8_t>* current = nullptr;
    uint32_t currentStart = 0;
    while (in >> word) {
        std::string a, b;
        in >> a >> b;
        const uint32_t first = static_cast<uint32_t>(std::strtoul(a.c_str(), nullptr, 16));
        if (word == "gnames") { m.namesData = first; m.namesCount = std::atoi(b.c_str()); }
        else if (word == "gobjobjects") { m.slotsData = first; m.slotCount = static_cast<uint32_t>(std::strtoul(b.c_str(), nullptr, 10)); }
        else if (word == "region") {
            // A repeated region start reuses the same map entry and resets it to zeros.
            current = &m.regions[first];
            current->assign(std::strtoul(b.c_str(), nullptr, 16), 0);
            currentStart = first;
        } else if (word == "bytes" && current) {
            // Two hex digits per byte; a trailing odd digit is ignored. Example: "bytes 20004
            // 0A0B0" after a region at 0x20000 writes 0x0A and 0x0B at offsets 4 and 5.
            for (size_t i = 0; i + 1 < b.size(); i += 2)
                (*current)[first - currentStart + i / 2] = static_cast<uint8_t>(std::strtoul(b.substr(i, 2).c_str(), nullptr, 16));
        }
    }
    return m;
}

// The dump file text, the summary message and the success flag that the plug-in's dump must match.
struct Expected {
    std::string text;      // the file, with "\n" line ends
    std::string message;
    bool result = false;
};

class Model {
public:
    explicit Model(const Memory& m) : m_(m) {}

    // The message uses the number of distinct nonzero slots (0 when Tables aborted) and the Name
    // and Class offsets that Layout left, which are 0 when no pair was tried.
    Expected Run() {
        Expected e;
        Dump(e.text, e.result);
        char message[160];
        std::snprintf(message, sizeof message, "%u objects, Name +%02X, Class +%02X", static_cast<unsigned>(known_.size()),
                      static_cast<unsigned>(name_), static_cast<unsigned>(class_));
        e.message = message;
        return e;
    }

    // Reads the name index at name_ and the number word after it. The index selects a pointer in
    // the names table; that entry has a flags word at +8 (bit 0 means wide) and its text at +0x10,
    // read up to 256 units or the first zero. Wide units above 0x7F become '?'. An out-of-range
    // index or an unreadable entry gives empty text but still gets the suffix; an unreadable index
    // gives "?".
    std::string Name(uint32_t object) const {
        int32_t index = -1, number = 0;
        if (!m_.Read(&index, object + name_, 4)) return "?";
        m_.Read(&number, object + name_ + 4, 4);
        std::string text;
        if (index >= 0 && index < m_.namesCount) {
            uint32_t entry = 0, flags = 0;
            if (m_.Read(&entry, m_.namesData + 4u * static_cast<uint32_t>(index), 4) && entry != 0 && m_.Read(&flags, entry + 8, 4)) {
                const bool wide = flags & 1;
                for (uint32_t i = 0; i < 256; ++i) {
                    uint16_t unit = 0;
                    if (!m_.Read(&unit, entry + 0x10 + i * (wide ? 2 : 1), wide ? 2 : 1) || unit == 0) break;
                    text += wide && unit >= 0x80 ? '?' : static_cast<char>(unit);
                }
            }
        }
        // The stored number is one above the shown suffix: 3 prints "_2", and 0 prints nothing.
        if (number > 0) text += "_" + std::to_string(number - 1);
        return text;
    }

    // Prefixes at most 8 outers, followed through the pointer at +0x24, so a cycle still ends; a
    // fully unreadable outer pointer reads as 0 and stops the walk.
    std::string Path(uint32_t object) const {
        std::string path = Name(object);
        uint32_t outer = m_.U32(object + 0x24);
        for (int i = 0; i < 8 && outer; ++i) {
            path = Name(outer) + "." + path;
            outer = m_.U32(outer + 0x24);
        }
        return path;
    }

private:
    const Memory& m_;
    std::vector<uint32_t> slots_;
    std::unordered_set<uint32_t> known_;
    uint32_t name_ = 0, class_ = 0;

    // Formats into a 600-byte buffer; longer output is cut off.
    static std::string F(const char* format, ...) __attribute__((format(printf, 1, 2))) {
        char buffer[600];
        va_list args;
        va_start(args, format);
        std::vsnprintf(buffer, sizeof buffer, format, args);
        va_end(args);
        return buffer;
    }

    // The first n nonzero slots, in table order.
    std::vector<uint32_t> First(size_t n) const {
        std::vector<uint32_t> out;
        for (uint32_t s : slots_)
            if (s && out.size() < n) out.push_back(s);
        return out;
    }

    // Writes a header line with the label, address, path and class name ('?' when the class
    // pointer is unreadable or 0), then 16-byte hex rows up to bytes. The first unreadable row
    // ends the block with an "unreadable" line. Example: bytes 160 gives rows +0000 through +0090.
    void Block(std::string& out, const char* label, uint32_t object, uint32_t bytes) const {
        uint32_t cls = 0;
        const bool ok = m_.Read(&cls, object + class_, 4);
        out += F("%s %08X %s : %s\n", label, object, Path(object).c_str(), ok && cls ? Name(cls).c_str() : "?");
        for (uint32_t off = 0; off < bytes; off += 16) {
            uint8_t row[16];
            if (!m_.Read(row, object + off, 16)) { out += F("  +%04X unreadable\n", off); return; }
            out += F("  +%04X", off);
            for (uint8_t b : row) out += F(" %02X", b);
            out += "\n";
        }
    }

    bool Tables(std::string& out) {
        uint32_t objects = 0;
        // The dump aborts outside these windows: names count 1001 to 1999999 and slot count 1000
        // to 4000000. The whole slot array must also be readable.
        if (!m_.namesData || m_.namesCount < 1001 || m_.namesCount > 1999999) {
            out += "GNames not readable or implausible: abort\n";
            return false;
        }
        objects = m_.slotsData;
        if (!objects || m_.slotCount < 1000 || m_.slotCount > 4000000) {
            out += "GObjObjects not readable or implausible: abort\n";
            return false;
        }
        slots_.assign(m_.slotCount, 0);
        if (!m_.Read(slots_.data(), objects, slots_.size() * 4)) {
            slots_.clear();
            out += "GObjObjects not readable or implausible: abort\n";
            return false;
        }
        // known_ holds each distinct nonzero slot; it gives the object count and serves as the set
        // of valid object addresses for class scoring.
        for (uint32_t s : slots_)
            if (s) known_.insert(s);
        out += F("GNames %d entries, GObjObjects %u slots, %u objects\n", m_.namesCount, m_.slotCount,
                 static_cast<unsigned>(known_.size()));
        return true;
    }

    // Scores each Name offset from +18 to +40 by how many of the first 20000 objects hold an
    // in-range index followed by a number up to 999999. Scores each Class offset from +18 to +48,
    // except the outer at +24, by how many hold a known object address. Pairs within 95% of both
    // best scores are then tried on the first 2000 objects, counting those whose class's class is
    // named "Class".
    bool Layout(std::string& out) {
        const std::vector<uint32_t> sample = First(20000);
        std::vector<std::pair<uint32_t, int>> names, classes;
        int bestName = 0, bestClass = 0;
        for (uint32_t o = 0x18; o <= 0x40; o += 4) {
            int score = 0;
            for (uint32_t a : sample) {
                int32_t index = -1;
                uint32_t number = 0xFFFFFFFF;
                if (m_.Read(&index, a + o, 4) && m_.Read(&number, a + o + 4, 4) && index >= 0 && index < m_.namesCount &&
                    number <= 999999)
                    ++score;
            }
            out += F("layout: name candidate +%02X score %d\n", o, score);
            names.push_back({o, score});
            bestName = std::max(bestName, score);
        }
        for (uint32_t o = 0x18; o <= 0x48; o += 4) {
            if (o == 0x24) continue;
            int score = 0;
            for (uint32_t a : sample) {
                uint32_t v = 0;
                if (m_.Read(&v, a + o, 4) && known_.count(v)) ++score;
            }
            out += F("layout: class candidate +%02X score %d\n", o, score);
            classes.push_back({o, score});
            bestClass = std::max(bestClass, score);
        }
        const std::vector<uint32_t> tested = First(2000);
        int bestHits = -1;
        uint32_t bestN = 0, bestC = 0;
        for (auto& n : names) {
            // The check n.second * 20 >= best * 19 keeps scores within 95% of the best: with a
            // best of 2000, 1900 passes and 1899 does not.
            if (!(bestName > 0 && n.second * 20 >= bestName * 19)) continue;
            for (auto& c : classes) {
                if (!(bestClass > 0 && c.second * 20 >= bestClass * 19)) continue;
                // A Class offset equal to the name index or to its number word would overlap the
                // name field.
                if (c.first == n.first || c.first == n.first + 4) continue;
                name_ = n.first;
                class_ = c.first;
                int hits = 0;
                for (uint32_t a : tested)
                    if (Name(m_.U32(m_.U32(a + class_) + class_)) == "Class") ++hits;
                out += F("layout: try Name +%02X, Class +%02X: class-of-class named 'Class' %d of %d\n", name_, class_, hits,
                         static_cast<int>(tested.size()));
                // Strict > keeps the earliest pair among ties, in ascending name-then-class order.
                if (hits > bestHits) { bestHits = hits; bestN = name_; bestC = class_; }
            }
        }
        // No pair passed the filters, for example when every score is 0.
        if (bestHits < 0) { name_ = class_ = 0; return false; }
        name_ = bestN;
        class_ = bestC;
        out += F("layout: Name +%02X, Class +%02X, Outer +24; class-of-class named 'Class': %d of %d\n", name_, class_, bestHits,
                 static_cast<int>(tested.size()));
        // Success needs at least 90% hits: 1800 of 2000 passes and 1799 fails.
        return bestHits * 10 >= static_cast<int>(tested.size()) * 9;
    }

    // Classes are objects whose class is named "Class", indexed by name; on duplicate names, the
    // first in slot order wins because emplace keeps the existing entry. Each loaded dumpList
    // class gets a CLASS block, followed by the MEMBER blocks, then the DEFAULT and INSTANCE
    // blocks.
    void Dump(std::string& out, bool& result) {
        result = false;
        if (!Tables(out)) return;
        if (!Layout(out)) { out += "layout detection failed: abort\n"; return; }
        static const char* const dumpList[] = {
            "Object", "Field", "Struct", "State", "Class", "Function", "Property", "FloatProperty", "IntProperty",
            "BoolProperty", "StructProperty", "ObjectProperty", "ScriptStruct", "Input", "PlayerInput", "QRInput", "ZBInput",
            "Actor", "Controller", "PlayerController", "QRPlayerController", "ZBPlayerController",
            "ZBPlayerController_Tobrin", "Camera", "QRCam_CameraControllerNative", "QRCam_CameraController",
            "QRCam_CameraController_ThirdPerson", "ZBCam_CameraController", "DLC1Cam_CameraController", "QRCamera",
            "QRCam_Decorator", "QRCam_ChaseNative", "QRCam_Chase", "ZBCam_Chase", "DLC1Cam_Chase", "QRCam_SettingsChase",
            "QRCam_Parameters", "ZBCam_Parameters", "QRMaths", "ZBHijackAimer", "DLC1HijackAimer", "ZBAimingParameters",
            "ZBHijackAimerParameters", "ZBCam_HijackAimer", "ZBMovementType_Tobrin_Aim", "DLC1MovementType_Dunvel_Aiming"};
        static const char* const instanceList[] = {
            "QRCam_SettingsChase", "DLC1Cam_SettingsDeviceAim", "QRCam_Parameters", "ZBCam_Parameters", "DLC1Cam_Parameters",
            "ZBAimingParameters", "ZBHijackAimerParameters", "DLC1Cam_HijackAimerParameters", "ZBCam_HijackAimerParameters",
            "ZBInput", "ZBCam_CameraController", "DLC1Cam_CameraController", "ZBCam_Chase", "DLC1Cam_Chase",
            "ZBPlayerController_Tobrin", "ZBHijackAimer", "DLC1HijackAimer"};
        auto classOf = [&](uint32_t a) { return m_.U32(a + class_); };

        std::unordered_map<std::string, uint32_t> byName;
        unsigned count = 0;
        for (uint32_t a : slots_) {
            if (!a || Name(classOf(a)) != "Class") continue;
            ++count;
            byName.emplace(Name(a), a);
        }
        out += F("classes: %u\n", count);

        std::unordered_set<uint32_t> wanted, instances;
        for (const char* n : dumpList) {
            auto it = byName.find(n);
            if (it == byName.end()) { out += F("class %s: not loaded\n", n); continue; }
            wanted.insert(it->second);
            out += "\n";
            Block(out, "CLASS", it->second, 512);
        }
        // outers grows in a single slot-order pass: a Function, ScriptStruct or State inside a
        // wanted class is added, and a nested one is added only when its outer was added at an
        // earlier slot.
        std::unordered_set<uint32_t> outers = wanted;
        auto container = [&](uint32_t a) {
            const std::string c = Name(classOf(a));
            return c == "Function" || c == "ScriptStruct" || c == "State";
        };
        for (uint32_t a : slots_)
            if (a && outers.count(m_.U32(a + 0x24)) && container(a)) outers.insert(a);
        // Every object whose outer is a wanted class or a collected container gets a MEMBER block:
        // 256 bytes for containers and 160 for others.
        for (uint32_t a : slots_)
            if (a && outers.count(m_.U32(a + 0x24))) Block(out, "MEMBER", a, container(a) ? 256 : 160);

        for (const char* n : instanceList) {
            auto it = byName.find(n);
            if (it != byName.end()) instances.insert(it->second);
        }
        out += "\n";
        int blocks = 0;
        for (uint32_t a : slots_) {
            if (!a) continue;
            const uint32_t cls = classOf(a);
            const std::string name = Name(a);
            // DEFAULT covers objects named with the "Default__" prefix whose class got a CLASS
            // block; INSTANCE covers any object of an instanceList class. Both blocks are 2048
            // bytes.
            if (name.rfind("Default__", 0) == 0 && wanted.count(cls)) Block(out, "DEFAULT", a, 2048);
            else if (instances.count(cls)) Block(out, "INSTANCE", a, 2048);
            else continue;
            // Stops after 400 blocks, counting defaults and instances together.
            if (++blocks == 400) { out += "instance limit reached\n"; break; }
        }
        out += F("\nend of dump (%d default/instance objects)\n", blocks);
        // Set even when some listed classes were not loaded.
        result = true;
    }
};

// Model holds a reference to memory, so memory must stay alive until Run returns.
inline Expected ExpectedDump(const std::string& description) {
    const Memory memory = ParseDescription(description);
    return Model(memory).Run();
}

// The file's bytes with every CR LF turned into "\n"; false when a line ends without CR.
inline bool FromCrLf(const std::string& bytes, std::string& text) {
    text.clear();
    for (size_t i = 0; i < bytes.size(); ++i) {
        // A lone CR is kept in text as it is. Example: "a\r\nb" gives "a\nb", while "a\nb" returns
        // false.
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') { text += '\n'; ++i; continue; }
        if (bytes[i] == '\n') return false;
        text += bytes[i];
    }
    return true;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line)) out.push_back(line);
    return out;
}

// Index of the first differing line (or the shorter length), for a readable failure message.
inline std::string FirstDifference(const std::string& actual, const std::string& expected) {
    const auto a = Lines(actual), e = Lines(expected);
    // Runs to the longer list and shows "<end>" for the side that ran out, so a missing trailing
    // line is reported too.
    for (size_t i = 0; i < a.size() || i < e.size(); ++i) {
        const std::string x = i < a.size() ? a[i] : "<end>";
        const std::string y = i < e.size() ? e[i] : "<end>";
        if (x != y) return "line " + std::to_string(i + 1) + ":\n  dump:     " + x + "\n  expected: " + y;
    }
    return "identical";
}

}  // namespace dumpmodel
