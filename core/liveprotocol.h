#pragma once

#include <QByteArray>
#include <QList>

#include <optional>
#include <utility>

// The host's side of the live link: the frames the app sends to the live firmware on the serial
// port, and a reader of the board's replies. The firmware's side, and the protocol's full
// description, are in livefirmware.h / livefirmware.cpp.
//
// Every frame is: sync, kind, payload length N (0–48), N payload bytes, CRC-8 (polynomial 0x07,
// initial value 0x00, no reflection, no final xor) over kind, length and payload. The host's
// frames start with HOST_SYNC (0xA5), the board's replies with BOARD_SYNC (0x5A).
namespace LiveProtocol {

inline constexpr int PROTOCOL_VERSION = 1;
// A pose's tick value for "no pulse on this channel": the PCA9685's full-off bit.
inline constexpr quint16 FULL_OFF = 0xFFFF;
// The highest tick a pose may carry; the period is 4096 ticks.
inline constexpr quint16 MAX_TICK = 4095;
inline constexpr quint8 HOST_SYNC = 0xA5;
inline constexpr quint8 BOARD_SYNC = 0x5A;
inline constexpr int MAX_PAYLOAD = 48;
// The PCA9685's channels, and the most channel–tick pairs one pose frame carries.
inline constexpr int CHANNEL_COUNT = 16;
inline constexpr int MAX_POSE_PAIRS = 16;
// A frame's bytes besides its payload: sync, kind, length, CRC.
inline constexpr int FRAME_OVERHEAD = 4;
// The board holds or releases (a robot setting) when no valid frame has come for this long.
inline constexpr int SILENCE_TIMEOUT_MS = 500;

// Host → board.
inline constexpr quint8 KIND_PING = 0x01;        // payload: 1 sequence byte
inline constexpr quint8 KIND_VERSION = 0x02;     // no payload
inline constexpr quint8 KIND_POSE = 0x03;        // payload: 1–16 × (channel, tick LE)
inline constexpr quint8 KIND_RELEASE_ALL = 0x04; // no payload
inline constexpr quint8 KIND_HEARTBEAT = 0x05;   // no payload
// Board → host.
inline constexpr quint8 KIND_PONG = 0x81;          // payload: the ping's sequence byte
inline constexpr quint8 KIND_VERSION_REPLY = 0x82; // payload: protocol, firmware, mask, settings (LE)
inline constexpr quint8 KIND_ACK = 0x83;           // payload: the kind acknowledged (0x03, 0x04)
inline constexpr quint8 KIND_HEARTBEAT_ACK = 0x85; // no payload

// CRC-8, polynomial 0x07, initial value 0x00, over every byte of `bytes`.
[[nodiscard]] quint8 crc8(const QByteArray &bytes);

// The frames the host sends, complete with sync and CRC.
[[nodiscard]] QByteArray ping(quint8 seq);
[[nodiscard]] QByteArray versionRequest();
// One pair per channel to set, written by the board in this order: channel 0–15, tick 0–4095 or
// FULL_OFF. Empty (nothing to send) for no pairs, more than MAX_POSE_PAIRS, a channel outside
// 0–15 or a tick above MAX_TICK other than FULL_OFF. The board also drops a pose that names a
// channel its robot has no servo on.
[[nodiscard]] QByteArray pose(const QList<std::pair<int, quint16>> &channelTicks);
[[nodiscard]] QByteArray releaseAll();
[[nodiscard]] QByteArray heartbeat();
// Any frame: sync, kind, length, payload, CRC. Empty for a payload longer than MAX_PAYLOAD.
[[nodiscard]] QByteArray frame(quint8 sync, quint8 kind, const QByteArray &payload);

struct Reply
{
    quint8 kind = 0;
    QByteArray payload;

    friend bool operator==(const Reply &, const Reply &) = default;
};

// What the board's version reply says.
struct VersionInfo
{
    int protocolVersion = 0;
    int firmwareVersion = 0;
    quint16 channelMask = 0; // bit n set: the robot has a servo on channel n
    quint16 settingsDigest = 0; // LiveFirmware::settingsDigest of the robot it was built for

    friend bool operator==(const VersionInfo &, const VersionInfo &) = default;
};
// The content of a version reply; nullopt for any other reply.
[[nodiscard]] std::optional<VersionInfo> versionInfo(const Reply &reply);

// Reads the board's replies out of the byte stream of the serial port, in pieces as they come.
// A reply is valid when it starts with BOARD_SYNC, its kind is one of the four reply kinds with
// that kind's payload length (pong 1, version 7, ack 1, heartbeat ack 0) and its CRC matches.
// Anything else is skipped one byte at a time: after a broken or foreign frame the reader looks
// for the next sync from the byte after the broken frame's sync, so a valid reply behind garbage
// (a sketch's text, a reply cut short by a reset) is still found.
class ReplyReader
{
public:
    void feed(const QByteArray &bytes);
    // The next complete valid reply, in the order they came; nullopt when none is complete yet.
    [[nodiscard]] std::optional<Reply> take();
    // Every complete valid reply so far.
    [[nodiscard]] QList<Reply> takeAll();
    // Forgets the bytes of a reply not yet complete (e.g. after the port was opened again).
    void clear();
    // Bytes skipped as not part of a valid reply, since the reader was made.
    [[nodiscard]] qint64 skippedBytes() const { return m_skipped; }

private:
    QByteArray m_buffer;
    qint64 m_skipped = 0;
};

} // namespace LiveProtocol
