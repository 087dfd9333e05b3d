#include "servowrites.h"

#include <QFile>
#include <QLockFile>
#include <QStringList>

#include <algorithm>
#include <cinttypes>
#include <cstdio>

namespace ServoWrites {

namespace {

constexpr uint64_t FNV_OFFSET = 0xcbf29ce484222325ull;
constexpr uint64_t FNV_PRIME = 0x100000001b3ull;
// The clocks of writes outside a tick: above every 32-bit sequence clock.
constexpr uint64_t IN_SETUP = uint64_t(1) << 32;
constexpr uint64_t BETWEEN_TICKS = IN_SETUP + 1;

void mix(uint64_t &hash, uint64_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i) {
        hash ^= (value >> (8 * i)) & 0xFF;
        hash *= FNV_PRIME;
    }
}

QStringList linesOf(const QString &file)
{
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(in.readAll()).split(u'\n', Qt::SkipEmptyParts);
}

QString nameOf(const QString &line)
{
    return line.section(u' ', 0, 0);
}

} // namespace

Digest of(const std::vector<UnoRun::Event> &events)
{
    Digest digest;
    digest.fnv1a = FNV_OFFSET;
    bool running = false, inTick = false;
    uint64_t tickClock = 0;
    for (const UnoRun::Event &event : events) {
        if (event.kind == "setup-done") {
            running = true;
        } else if (event.kind == "tick-begin") {
            tickClock = uint64_t(event.number(0));
            inTick = true;
        } else if (event.kind == "tick-end") {
            inTick = false;
        } else if (event.kind == "pwm") {
            mix(digest.fnv1a, inTick ? tickClock : running ? BETWEEN_TICKS : IN_SETUP, 8);
            mix(digest.fnv1a, uint64_t(event.number(0)), 1);
            mix(digest.fnv1a, uint64_t(event.number(1)), 2);
            mix(digest.fnv1a, uint64_t(event.number(2)), 2);
            ++digest.writes;
        }
    }
    return digest;
}

std::string describe(const Digest &digest)
{
    char text[64];
    std::snprintf(text, sizeof text, "%" PRIu64 " writes, digest %016" PRIx64, digest.writes,
                  digest.fnv1a);
    return text;
}

std::optional<Digest> recorded(const QString &file, const std::string &name)
{
    const QString key = QString::fromStdString(name);
    for (const QString &line : linesOf(file)) {
        if (line.startsWith(u'#') || nameOf(line) != key)
            continue;
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        bool countOk = false, digestOk = false;
        Digest digest;
        digest.writes = words.value(1).toULongLong(&countOk);
        digest.fnv1a = words.value(2).toULongLong(&digestOk, 16);
        if (words.size() == 3 && countOk && digestOk)
            return digest;
    }
    return std::nullopt;
}

bool record(const QString &file, const std::string &name, const Digest &digest)
{
    QLockFile lock(file + QStringLiteral(".lock"));
    if (!lock.lock())
        return false;
    QStringList comments, entries;
    const QString key = QString::fromStdString(name);
    for (const QString &line : linesOf(file)) {
        if (line.startsWith(u'#'))
            comments << line;
        else if (nameOf(line) != key)
            entries << line;
    }
    char text[64];
    std::snprintf(text, sizeof text, " %" PRIu64 " %016" PRIx64, digest.writes, digest.fnv1a);
    entries << key + QString::fromLatin1(text);
    std::sort(entries.begin(), entries.end(),
              [](const QString &a, const QString &b) { return nameOf(a) < nameOf(b); });
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    const QByteArray bytes = ((comments + entries).join(u'\n') + u'\n').toUtf8();
    return out.write(bytes) == bytes.size();
}

} // namespace ServoWrites
