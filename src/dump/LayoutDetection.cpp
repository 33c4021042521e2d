/*
 * Works out where the object header keeps its FName and its class pointer, judging only from the
 * data. Each candidate offset is scored over the first 20000 non-empty slots: name candidates for
 * a plausible index and number, class candidates for pointing at an object in the snapshot.
 * Candidates within 19/20 of their kind's best are paired. Each pair is then tested on the first
 * 2000 objects by whether the class of each object's class is named "Class". The test writes each
 * pair into the context, because name lookups read through those offsets.
 */
#include "dump/LayoutDetection.h"

#include "dump/DumpStepHook.h"
#include "dump/ObjectNames.h"
#include "dump/SafeRead.h"
#include "verify/HostAddresses.h"

#include <cstdint>

namespace {

constexpr std::int32_t ScoreSample = 20000;   // objects scored per candidate offset
constexpr std::int32_t PairSample = 2000;     // objects tested per candidate pair
constexpr std::int32_t FirstOffset = 0x18;   // below this lie the vtable, index, flags and hash links
constexpr std::int32_t LastNameOffset = 0x40;
constexpr std::int32_t LastClassOffset = 0x48;
constexpr std::int32_t OffsetStep = 4;
// The arrays hold every offset in range: (0x40-0x18)/4+1 = 11 name and (0x48-0x18)/4+1 = 13 class
// candidates.
constexpr std::size_t NameCandidateCount = (LastNameOffset - FirstOffset) / OffsetStep + 1;
constexpr std::size_t ClassCandidateCount = (LastClassOffset - FirstOffset) / OffsetStep + 1;
constexpr std::uint32_t HighestNameNumber = 999999;
constexpr std::int32_t NameNumberOffset = 4; // the FName's number follows its index
// A candidate qualifies at 19/20 of its kind's best score; a pair passes at 9/10 hits.
constexpr std::int64_t QualifyNumerator = 19, QualifyDenominator = 20;
constexpr std::int64_t PassNumerator = 9, PassDenominator = 10;
const char* const MetaClassName = "Class";

struct Candidate {
    std::int32_t Offset;
    std::int32_t Score;
};

// Calls visit(object) for the first limit objects of the snapshot (empty slots skipped); returns how many.
template <typename Visit>
std::int32_t ForSample(const DumpContext& context, std::int32_t limit, Visit visit) {
    std::int32_t visited = 0;
    for (std::uint32_t object : Slots(context)) {
        // The limit counts visited objects, not slots, so empty slots do not shrink the sample. A
        // small snapshot gives a smaller return value.
        if (visited >= limit) break;
        if (object == 0) continue;
        visit(object);
        ++visited;
    }
    return visited;
}

std::int32_t NameScore(const DumpContext& context, std::int32_t offset) {
    std::int32_t score = 0;
    ForSample(context, ScoreSample, [&](std::uint32_t object) {
        const std::uint32_t at = object + static_cast<std::uint32_t>(offset);
        std::int32_t index = -1;
        std::int32_t number = -1;
        // An unreadable index or number scores nothing for this object.
        if (!ReadI32(at, index) || !ReadI32(at + 4, number)) return;
        // The unsigned cast turns a negative number into a huge one, so one comparison excludes
        // both negatives and values above 999999.
        if (index >= 0 && index < context.NamesCount && static_cast<std::uint32_t>(number) <= HighestNameNumber) ++score;
    });
    return score;
}

std::int32_t ClassScore(const DumpContext& context, std::int32_t offset) {
    std::int32_t score = 0;
    ForSample(context, ScoreSample, [&](std::uint32_t object) {
        std::uint32_t value = 0;
        // A hit means the value is in the snapshot's object set. A pointer into any other memory
        // scores nothing.
        if (ReadU32(object + static_cast<std::uint32_t>(offset), value) && HasAddress(context.KnownObjects, value)) ++score;
    });
    return score;
}

bool Qualifies(const Candidate& candidate, std::int32_t best) {
    // Uses integer cross-multiplication: with a best of 20000, a score of 19000 qualifies (380000
    // >= 380000) and 18999 does not. A best of 0 qualifies nothing.
    return best > 0 && candidate.Score * QualifyDenominator >= best * QualifyNumerator;
}

// Objects whose class's class is named "Class" under the context's current offsets.
std::int32_t ClassOfClassHits(const DumpContext& context) {
    std::int32_t hits = 0;
    ForSample(context, PairSample, [&](std::uint32_t object) {
        std::uint32_t cls = 0;
        ReadU32(object + static_cast<std::uint32_t>(context.ClassOffset), cls);
        std::uint32_t meta = 0;
        ReadU32(cls + static_cast<std::uint32_t>(context.ClassOffset), meta);
        // Only the metaclass's name is compared, read through the NameOffset currently in the
        // context.
        if (ObjectNameIs(context, meta, MetaClassName)) ++hits;
    });
    return hits;
}

}  // namespace

bool DetectObjectLayout(DumpContext& context) {
    Candidate names[NameCandidateCount];
    std::size_t nameCount = 0;
    std::int32_t bestName = 0;
    for (std::int32_t offset = FirstOffset; offset <= LastNameOffset; offset += OffsetStep) {
        const std::int32_t score = NameScore(context, offset);
        std::fprintf(context.Output, "layout: name candidate +%02X score %d\n", static_cast<unsigned>(offset), score);
        names[nameCount++] = {offset, score};
        if (score > bestName) bestName = score;
    }
    // Lets a test change the tables between the two scoring passes.
    AtDumpStep(DumpStep::NamesScored);

    Candidate classes[ClassCandidateCount];
    std::size_t classCount = 0;
    std::int32_t bestClass = 0;
    for (std::int32_t offset = FirstOffset; offset <= LastClassOffset; offset += OffsetStep) {
        // The Outer pointer also points at known objects; it is never the class.
        if (offset == static_cast<std::int32_t>(UObjectField::Outer)) continue;
        const std::int32_t score = ClassScore(context, offset);
        std::fprintf(context.Output, "layout: class candidate +%02X score %d\n", static_cast<unsigned>(offset), score);
        classes[classCount++] = {offset, score};
        if (score > bestClass) bestClass = score;
    }
    AtDumpStep(DumpStep::ClassesScored);

    // This is how many objects the pair test sees: 2000, or fewer in a sparse snapshot. The pass
    // ratio is taken against this number.
    const std::int32_t testedCount = ForSample(context, PairSample, [](std::uint32_t) {});
    Candidate bestNamePick{0, 0};
    Candidate bestClassPick{0, 0};
    // Starting at -1 keeps the first pair tried even when it has zero hits. The value stays -1
    // only if no pair qualified.
    std::int32_t bestHits = -1;
    for (std::size_t n = 0; n < nameCount; ++n) {
        const Candidate& name = names[n];
        if (!Qualifies(name, bestName)) continue;
        for (std::size_t c = 0; c < classCount; ++c) {
            const Candidate& cls = classes[c];
            if (!Qualifies(cls, bestClass)) continue;
            // A class offset at the name's index or at the number after it lies inside the FName.
            // For example, name +2C excludes class +2C and +30.
            if (cls.Offset == name.Offset || cls.Offset == name.Offset + NameNumberOffset) continue;  // inside the FName
            // These are set before the test because ClassOfClassHits and ObjectNameIs read through
            // the context's offsets.
            context.NameOffset = name.Offset;
            context.ClassOffset = cls.Offset;
            const std::int32_t hits = ClassOfClassHits(context);
            std::fprintf(context.Output, "layout: try Name +%02X, Class +%02X: class-of-class named 'Class' %d of %d\n",
                         static_cast<unsigned>(name.Offset), static_cast<unsigned>(cls.Offset), hits, testedCount);
            if (hits > bestHits) {  // strictly greater: among equal hits the earliest pair stays
                bestHits = hits;
                bestNamePick = name;
                bestClassPick = cls;
            }
        }
    }
    // No pair qualified: either a best score was 0, or every qualifying class offset overlapped
    // every qualifying name.
    if (bestHits < 0) {
        context.NameOffset = 0;
        context.ClassOffset = 0;
        return false;
    }

    // Restores the best pair, since the loop leaves the last pair tried in the context.
    context.NameOffset = bestNamePick.Offset;
    context.ClassOffset = bestClassPick.Offset;
    std::fprintf(context.Output, "layout: Name +%02X, Class +%02X, Outer +%02X; class-of-class named 'Class': %d of %d\n",
                 static_cast<unsigned>(context.NameOffset), static_cast<unsigned>(context.ClassOffset),
                 static_cast<unsigned>(UObjectField::Outer), bestHits, testedCount);
    // The test passes at 9/10 of the objects tested: with 2000 tested, 1800 hits pass and 1799
    // fail. The offsets stay set even when it fails.
    return static_cast<std::int64_t>(bestHits) * PassDenominator >= static_cast<std::int64_t>(testedCount) * PassNumerator;
}
