#include "liveprotocol.h"

namespace LiveProtocol {

namespace {

// The payload length each reply kind carries; -1 for a kind the board never sends.
int replyPayloadLength(quint8 kind)
{
    switch (kind) {
    case KIND_PONG: return 1;
    case KIND_VERSION_REPLY: return 7;
    case KIND_ACK: return 1;
    case KIND_HEARTBEAT_ACK: return 0;
    default: return -1;
    }
}

} // namespace

quint8 crc8(const QByteArray &bytes)
{
    quint8 crc = 0;
    for (const char byte : bytes) {
        crc ^= static_cast<quint8>(byte);
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<quint8>((crc << 1) ^ 0x07) : static_cast<quint8>(crc << 1);
    }
    return crc;
}

QByteArray frame(quint8 sync, quint8 kind, const QByteArray &payload)
{
    if (payload.size() > MAX_PAYLOAD)
        return {};
    QByteArray checked;
    checked.reserve(payload.size() + 2);
    checked.append(static_cast<char>(kind));
    checked.append(static_cast<char>(payload.size()));
    checked.append(payload);
    QByteArray out;
    out.reserve(checked.size() + 2);
    out.append(static_cast<char>(sync));
    out.append(checked);
    out.append(static_cast<char>(crc8(checked)));
    return out;
}

QByteArray ping(quint8 seq)
{
    return frame(HOST_SYNC, KIND_PING, QByteArray(1, static_cast<char>(seq)));
}

QByteArray versionRequest()
{
    return frame(HOST_SYNC, KIND_VERSION, {});
}

QByteArray pose(const QList<std::pair<int, quint16>> &channelTicks)
{
    if (channelTicks.isEmpty() || channelTicks.size() > MAX_POSE_PAIRS)
        return {};
    QByteArray payload;
    payload.reserve(channelTicks.size() * 3);
    for (const auto &[channel, tick] : channelTicks) {
        if (channel < 0 || channel >= CHANNEL_COUNT || (tick > MAX_TICK && tick != FULL_OFF))
            return {};
        payload.append(static_cast<char>(channel));
        payload.append(static_cast<char>(tick & 0xFF));
        payload.append(static_cast<char>(tick >> 8));
    }
    return frame(HOST_SYNC, KIND_POSE, payload);
}

QByteArray releaseAll()
{
    return frame(HOST_SYNC, KIND_RELEASE_ALL, {});
}

QByteArray heartbeat()
{
    return frame(HOST_SYNC, KIND_HEARTBEAT, {});
}

std::optional<VersionInfo> versionInfo(const Reply &reply)
{
    if (reply.kind != KIND_VERSION_REPLY || reply.payload.size() != 7)
        return std::nullopt;
    const auto byte = [&](int i) { return static_cast<quint8>(reply.payload.at(i)); };
    VersionInfo info;
    info.protocolVersion = byte(0);
    info.firmwareVersion = byte(1) | byte(2) << 8;
    info.channelMask = static_cast<quint16>(byte(3) | byte(4) << 8);
    info.settingsDigest = static_cast<quint16>(byte(5) | byte(6) << 8);
    return info;
}

void ReplyReader::feed(const QByteArray &bytes)
{
    m_buffer.append(bytes);
}

std::optional<Reply> ReplyReader::take()
{
    for (;;) {
        const qsizetype sync = m_buffer.indexOf(static_cast<char>(BOARD_SYNC));
        if (sync < 0) {
            m_skipped += m_buffer.size();
            m_buffer.clear();
            return std::nullopt;
        }
        if (sync > 0) {
            m_skipped += sync;
            m_buffer.remove(0, sync);
        }
        if (m_buffer.size() < 3)
            return std::nullopt;
        const quint8 kind = static_cast<quint8>(m_buffer.at(1));
        const int length = static_cast<quint8>(m_buffer.at(2));
        if (replyPayloadLength(kind) != length) {
            ++m_skipped;
            m_buffer.remove(0, 1);
            continue;
        }
        if (m_buffer.size() < length + FRAME_OVERHEAD)
            return std::nullopt;
        if (crc8(m_buffer.mid(1, length + 2)) != static_cast<quint8>(m_buffer.at(length + 3))) {
            ++m_skipped;
            m_buffer.remove(0, 1);
            continue;
        }
        Reply reply{kind, m_buffer.mid(3, length)};
        m_buffer.remove(0, length + FRAME_OVERHEAD);
        return reply;
    }
}

QList<Reply> ReplyReader::takeAll()
{
    QList<Reply> replies;
    while (std::optional<Reply> reply = take())
        replies.append(*reply);
    return replies;
}

void ReplyReader::clear()
{
    m_buffer.clear();
}

} // namespace LiveProtocol
