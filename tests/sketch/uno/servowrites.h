// The servo writes of an emulated run, reduced to a digest that a committed record holds, so a
// change to the sketch's code can be checked to leave every write of the board as it was.
//
// Each write counts as (the sequence clock of its tick, channel, on, off), in the order the chip
// received them: the clock is the one the board itself evaluated (the argument of its tick
// function), not emulated time, so code that runs faster writes the same. Writes in setup()
// and writes between ticks (the release) count with a clock of their own.
#pragma once

#include "unorun.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ServoWrites {

struct Digest
{
    uint64_t fnv1a = 0; // FNV-1a, 64 bits, over the writes' bytes
    uint64_t writes = 0;

    friend bool operator==(const Digest &, const Digest &) = default;
};

[[nodiscard]] Digest of(const std::vector<UnoRun::Event> &events);

// "<writes> writes, digest <16 hex digits>".
[[nodiscard]] std::string describe(const Digest &digest);

// The record: one line per run, "<name> <writes> <digest in hex>"; lines starting with "#" are
// comments. nullopt when the file has no line for the name.
[[nodiscard]] std::optional<Digest> recorded(const QString &file, const std::string &name);

// Sets the run's line in the record (adding it, in name order), keeping the other lines; false
// when the file cannot be written. Safe against other processes recording at the same time.
bool record(const QString &file, const std::string &name, const Digest &digest);

} // namespace ServoWrites
