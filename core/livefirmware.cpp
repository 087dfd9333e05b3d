#include "livefirmware.h"

#include "arduinogenerator.h"
#include "liveprotocol.h"

#include <QStringList>

namespace LiveFirmware {

using RobotModels::Joint;
using RobotModels::RobotModel;

namespace {

// The protocol, as the firmware's header tells it and as the host (LiveProtocol) speaks it.
const QString PROTOCOL_TEXT = QStringLiteral(R"firmware(// ===========================================================================
// Live firmware for %1
//   Protocol %2, firmware version %3, %4 baud (8N1).
//
// While the app is live it drives this robot's PCA9685 through the serial
// port, so the real servos follow what the user edits. Nothing moves until
// the app asks: the firmware drives no channel before the first valid pose.
//
// Frames, either way:
//   sync, kind, length N (0-48), N payload bytes, CRC-8
// The CRC-8 (polynomial 0x07, initial value 0x00, no reflection, no final
// xor) runs over kind, length and payload. The app's frames start with the
// sync byte 0xA5, the board's replies with 0x5A. Numbers of two bytes are
// little-endian.
//
// App -> board:
//   0x01 ping         1 byte: a sequence number        -> 0x81 pong, the same byte
//   0x02 version      no payload                       -> 0x82 version
//   0x03 set pose     1-16 pairs of channel (1 byte) and tick (2 bytes),
//                     0-4095, or 0xFFFF for full-off    -> 0x83 ack, payload 0x03
//   0x04 release all  no payload                       -> 0x83 ack, payload 0x04
//   0x05 heartbeat    no payload                       -> 0x85 heartbeat ack
// The version reply: the protocol version (1 byte), the firmware version
// (2 bytes), the mask of the robot's channels (2 bytes, bit n for channel
// n), then a check value of the settings the firmware was built with (2
// bytes: bus address, oscillator, frequency, driver code, channels and
// what it does on silence). The board also sends one version reply when it
// starts.
//
// A pose writes its pairs in order, each as one setPWM(channel, 0, tick),
// full-off as the chip's full-off bit; release all writes full-off on every
// channel of the robot. A frame with a bad CRC, a length its kind does not
// have, an unknown kind, a channel the robot has no servo on or a tick above
// 4095 (other than 0xFFFF) is dropped whole: nothing of it is written, and
// it gets no reply. The board then looks for the next sync from the byte
// after the dropped frame's sync, so a valid frame behind garbage is found.
//
// Writing all 16 channels takes the bus about 10 ms while the serial
// receive buffer holds 64 bytes: the app sends a pose when the one before
// has been acknowledged.
//
// When no valid frame of any kind has come for %5 ms, the firmware %6
// The app sends a heartbeat when it has nothing else to say.
// ===========================================================================)firmware");

const QString HOLD_TEXT = QStringLiteral(
    "holds\n// the last pose (the robot's setting: hold on silence).");
const QString RELEASE_TEXT = QStringLiteral(
    "releases\n// every servo: full-off on all its channels (the robot's setting).");

const QString RUNTIME_TEXT = QStringLiteral(R"firmware(// ===========================================================================
// Live link
// ===========================================================================

static const uint8_t  HOST_SYNC          = 0xA5;
static const uint8_t  BOARD_SYNC         = 0x5A;
static const uint8_t  MAX_PAYLOAD        = %1;
static const uint8_t  KIND_PING          = 0x01;
static const uint8_t  KIND_VERSION       = 0x02;
static const uint8_t  KIND_POSE          = 0x03;
static const uint8_t  KIND_RELEASE_ALL   = 0x04;
static const uint8_t  KIND_HEARTBEAT     = 0x05;
static const uint8_t  REPLY              = 0x80;   // a reply's kind: the request's | 0x80
static const uint8_t  KIND_ACK           = 0x83;
static const uint16_t FULL_OFF           = 0xFFFF;
static const uint16_t MAX_TICK           = 4095;

// Received bytes of the frame being read: sync, kind, length, payload, CRC.
static uint8_t  frame[MAX_PAYLOAD + 4];
static uint8_t  frameCount    = 0;
static uint32_t lastValidMs   = 0;      // when the last valid frame came
static bool     driving       = false;  // a pose was written since the start or the last release

uint8_t crc8(const uint8_t *bytes, uint8_t count) {
  uint8_t crc = 0;
  for (uint8_t i = 0; i < count; i++) {
    crc ^= bytes[i];
    for (uint8_t bit = 0; bit < 8; bit++) {
      crc = (crc & 0x80) ? (uint8_t)((crc << 1) ^ 0x07) : (uint8_t)(crc << 1);
    }
  }
  return crc;
}

// The longest reply's payload: the version reply's.
static const uint8_t MAX_REPLY_PAYLOAD = 7;

// `length` is at most MAX_REPLY_PAYLOAD.
void sendReply(uint8_t kind, const uint8_t *payload, uint8_t length) {
  uint8_t reply[MAX_REPLY_PAYLOAD + 4];
  reply[0] = BOARD_SYNC;
  reply[1] = kind;
  reply[2] = length;
  for (uint8_t i = 0; i < length; i++) reply[3 + i] = payload[i];
  reply[3 + length] = crc8(reply + 1, length + 2);
  Serial.write(reply, length + 4);
}

void sendVersion() {
  const uint8_t payload[MAX_REPLY_PAYLOAD] = {PROTOCOL_VERSION,
                              (uint8_t)FIRMWARE_VERSION, (uint8_t)(FIRMWARE_VERSION >> 8),
                              (uint8_t)CHANNEL_MASK, (uint8_t)(CHANNEL_MASK >> 8),
                              (uint8_t)SETTINGS_DIGEST, (uint8_t)(SETTINGS_DIGEST >> 8)};
  sendReply(KIND_VERSION | REPLY, payload, MAX_REPLY_PAYLOAD);
}

// Full-off on every channel of the robot.
void releaseAll() {
  for (uint8_t channel = 0; channel < 16; channel++) {
    if (CHANNEL_MASK & (1u << channel)) pwmDriver.setPWM(channel, 0, 4096);
  }
  driving = false;
}

// Whether a frame of this kind may carry `length` payload bytes.
bool lengthFits(uint8_t kind, uint8_t length) {
  switch (kind) {
    case KIND_PING:        return length == 1;
    case KIND_POSE:        return length >= 3 && length <= 48 && length % 3 == 0;
    case KIND_VERSION:
    case KIND_RELEASE_ALL:
    case KIND_HEARTBEAT:   return length == 0;
    default:               return false;
  }
}

// Every pair of the pose names one of the robot's channels and a tick it can take.
bool poseFits(const uint8_t *payload, uint8_t length) {
  for (uint8_t i = 0; i < length; i += 3) {
    const uint8_t  channel = payload[i];
    const uint16_t tick    = payload[i + 1] | (uint16_t)payload[i + 2] << 8;
    if (channel >= 16 || !(CHANNEL_MASK & (1u << channel))) return false;
    if (tick > MAX_TICK && tick != FULL_OFF) return false;
  }
  return true;
}

// A frame in frame[0..], checked whole: carry it out and answer.
void execute(uint8_t kind, const uint8_t *payload, uint8_t length) {
  lastValidMs = millis();
  switch (kind) {
    case KIND_PING:
      sendReply(KIND_PING | REPLY, payload, 1);
      break;
    case KIND_VERSION:
      sendVersion();
      break;
    case KIND_POSE:
      for (uint8_t i = 0; i < length; i += 3) {
        const uint16_t tick = payload[i + 1] | (uint16_t)payload[i + 2] << 8;
        pwmDriver.setPWM(payload[i], 0, tick == FULL_OFF ? 4096 : tick);
      }
      driving = true;
      sendReply(KIND_ACK, &kind, 1);
      break;
    case KIND_RELEASE_ALL:
      releaseAll();
      sendReply(KIND_ACK, &kind, 1);
      break;
    case KIND_HEARTBEAT:
      sendReply(KIND_HEARTBEAT | REPLY, 0, 0);
      break;
  }
}

// What the first `count` received bytes are: the start of a frame still
// coming (0), a whole valid frame (its length), or no frame at all (-1).
int8_t frameState(uint8_t count) {
  if (frame[0] != HOST_SYNC) return -1;
  if (count < 2) return 0;
  if (frame[1] < KIND_PING || frame[1] > KIND_HEARTBEAT) return -1;
  if (count < 3) return 0;
  const uint8_t length = frame[2];
  if (!lengthFits(frame[1], length)) return -1;
  if (count < length + 4) return 0;
  if (crc8(frame + 1, length + 2) != frame[length + 3]) return -1;
  if (frame[1] == KIND_POSE && !poseFits(frame + 3, length)) return -1;
  return (int8_t)(length + 4);
}

// One byte from the serial port. A broken frame is dropped and the bytes
// after its sync are read again, so a frame that starts inside it is found.
void receive(uint8_t byte) {
  frame[frameCount++] = byte;
  while (frameCount > 0) {
    const int8_t state = frameState(frameCount);
    if (state == 0) return;   // more to come
    uint8_t drop = 1;
    if (state > 0) {
      execute(frame[1], frame + 3, frame[2]);
      drop = (uint8_t)state;
    }
    while (drop < frameCount && frame[drop] != HOST_SYNC) drop++;
    for (uint8_t i = drop; i < frameCount; i++) frame[i - drop] = frame[i];
    frameCount -= drop;
  }
}

// ===========================================================================
// Arduino entry points
// ===========================================================================

void setup() {
  Serial.begin(%2);
  Wire.begin();
%3
  // No channel is written here: the servos stay as they are until the
  // first pose.
  sendVersion();
}

void loop() {
  while (Serial.available() > 0) receive((uint8_t)Serial.read());

  if (driving && (uint32_t)(millis() - lastValidMs) >= SILENCE_TIMEOUT_MS) {
    if (RELEASE_ON_SILENCE) releaseAll();
    driving = false;   // holding: the pose stays as it was written
  }
}
)firmware");

} // namespace

quint16 channelMask(const RobotModel &model)
{
    quint16 mask = 0;
    for (const Joint &joint : model.joints) {
        if (joint.channel >= 0 && joint.channel < LiveProtocol::CHANNEL_COUNT)
            mask |= static_cast<quint16>(1u << joint.channel);
    }
    return mask;
}

quint16 settingsDigest(const RobotModel &model)
{
    const QByteArray text =
        QStringLiteral("address=%1;oscillator=%2;frequency=%3;driver=%4;channels=%5;silence=%6")
            .arg(model.i2cAddress)
            .arg(model.oscillatorHz)
            .arg(model.pwmFrequencyHz)
            .arg(RobotModels::pwmDriverCodeKey(model.pwmDriverCode))
            .arg(channelMask(model))
            .arg(model.liveSilenceRelease ? QStringLiteral("release") : QStringLiteral("hold"))
            .toUtf8();
    quint16 crc = 0xFFFF;
    for (const char byte : text) {
        crc ^= static_cast<quint16>(static_cast<quint8>(byte) << 8);
        for (int bit = 0; bit < 8; ++bit)
            crc = static_cast<quint16>(crc & 0x8000 ? (crc << 1) ^ 0x1021 : crc << 1);
    }
    return crc;
}

QString generate(const RobotModel &model)
{
    using namespace ArduinoGenerator;
    QStringList pieces;
    pieces << PROTOCOL_TEXT.arg(commentText(model.name), QString::number(LiveProtocol::PROTOCOL_VERSION),
                                QString::number(FIRMWARE_VERSION), QString::number(SERIAL_BAUD),
                                QString::number(LiveProtocol::SILENCE_TIMEOUT_MS),
                                model.liveSilenceRelease ? RELEASE_TEXT : HOLD_TEXT)
           << QString() << buildDriverIncludes(model.pwmDriverCode);
    if (model.pwmDriverCode == RobotModels::PwmDriverCode::BuiltIn)
        pieces << QString() << buildDriverSection(&model);

    QStringList config{QStringLiteral(
        "// ===========================================================================\n"
        "// Hardware configuration: the robot's PCA9685 and its servos' channels\n"
        "// ===========================================================================\n")};
    config << buildPwmConfig(&model) << QString() << buildDriverObject(model.pwmDriverCode)
           << QString();
    for (const Joint &joint : model.joints) {
        config << QStringLiteral("// Channel ") + padLeft(QString::number(joint.channel), 2) +
                      QStringLiteral(": ") + commentText(joint.name);
    }
    config << QStringLiteral("static const uint16_t CHANNEL_MASK       = 0x%1;")
                  .arg(QString::number(channelMask(model), 16).toUpper().rightJustified(4, u'0'))
           << QStringLiteral("static const uint8_t  PROTOCOL_VERSION   = %1;")
                  .arg(LiveProtocol::PROTOCOL_VERSION)
           << QStringLiteral("static const uint16_t FIRMWARE_VERSION   = %1;").arg(FIRMWARE_VERSION)
           << QStringLiteral("static const uint16_t SETTINGS_DIGEST    = 0x%1;")
                  .arg(QString::number(settingsDigest(model), 16).toUpper().rightJustified(4, u'0'))
           << QStringLiteral("static const uint16_t SILENCE_TIMEOUT_MS = %1;")
                  .arg(LiveProtocol::SILENCE_TIMEOUT_MS)
           << QStringLiteral("static const bool     RELEASE_ON_SILENCE = %1;")
                  .arg(model.liveSilenceRelease ? QStringLiteral("true") : QStringLiteral("false"));
    pieces << QString() << config.join(u'\n') << QString()
           << RUNTIME_TEXT.arg(QString::number(LiveProtocol::MAX_PAYLOAD),
                               QString::number(SERIAL_BAUD),
                               buildDriverSetup(model.pwmDriverCode));
    return pieces.join(u'\n');
}

} // namespace LiveFirmware
