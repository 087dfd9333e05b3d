#include "projectfile.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

using PlanMath::Block;
using RobotModels::Constraint;
using RobotModels::Joint;
using RobotModels::RobotModel;

namespace ProjectFile {

namespace {

// ---- Writing --------------------------------------------------------------------------------

// The shortest text that reads back to the same double; whole numbers without a fraction.
QByteArray numberText(double value)
{
    if (!std::isfinite(value))
        return "null"; // never stored by the setters; a reader refuses it
    if (value == 0.0)
        return "0"; // also for -0.0
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return QByteArray(buffer, int(result.ptr - buffer));
}

QByteArray stringText(const QString &text)
{
    QString out = QStringLiteral("\"");
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case u'\t':
            out += QStringLiteral("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += u'"';
    return out.toUtf8();
}

// A JSON text writer with two-space indentation and members in the order they are written.
class Writer
{
public:
    QByteArray text;

    void open(const char *key, char bracket)
    {
        member(key);
        text += bracket;
        ++m_depth;
        m_first = true;
    }
    void close(char bracket)
    {
        --m_depth;
        if (!m_first)
            newline();
        text += bracket;
        m_first = false;
    }
    void value(const char *key, const QByteArray &valueText)
    {
        member(key);
        text += valueText;
    }
    void number(const char *key, double value) { this->value(key, numberText(value)); }
    void flag(const char *key, bool value) { this->value(key, value ? "true" : "false"); }
    void string(const char *key, const QString &value) { this->value(key, stringText(value)); }

private:
    void newline()
    {
        text += '\n';
        text += QByteArray(2 * m_depth, ' ');
    }
    // A member of an object (with a key) or an element of an array (key nullptr).
    void member(const char *key)
    {
        if (m_depth > 0) {
            if (!m_first)
                text += ',';
            newline();
        }
        m_first = false;
        if (key) {
            text += '"';
            text += key;
            text += "\": ";
        }
    }

    int m_depth = 0;
    bool m_first = true;
};

void writeModel(Writer &w, const RobotModel &model)
{
    w.open("robot", '{');
    w.string("modelId", model.id);
    w.string("name", model.name);
    w.string("tagline", model.tagline);
    w.string("description", model.description);
    w.string("controller", model.controller);
    w.string("driver", model.driver);
    w.string("servoType", model.servoType);
    w.string("bus", model.bus);
    w.string("image", model.image);
    w.number("i2cAddress", model.i2cAddress);
    w.number("pwmFrequencyHz", model.pwmFrequencyHz);
    w.number("oscillatorHz", model.oscillatorHz);
    w.number("naturalSecondsPer60Deg", model.naturalSecondsPer60Deg);
    w.number("minDuration", model.minDuration);
    w.number("maxDuration", model.maxDuration);
    w.flag("startupHoming", model.startupHoming);
    w.number("startDelayMs", model.startDelayMs);
    w.number("holdRefreshMs", model.holdRefreshMs);
    w.string("motionProfile", model.motionProfile);
    w.flag("releaseAfterSequence", model.releaseAfterSequence);
    w.string("pwmDriverCode", RobotModels::pwmDriverCodeKey(model.pwmDriverCode));
    w.flag("liveSilenceRelease", model.liveSilenceRelease);
    w.open("joints", '[');
    for (const Joint &joint : model.joints) {
        w.open(nullptr, '{');
        w.string("id", joint.id);
        w.string("name", joint.name);
        w.string("subtitle", joint.subtitle);
        w.string("accent", joint.accent);
        w.number("channel", joint.channel);
        w.number("mechMin", joint.mechMin);
        w.number("mechMax", joint.mechMax);
        w.number("homeAngle", joint.homeAngle);
        w.number("minPulseUs", joint.minPulseUs);
        w.number("maxPulseUs", joint.maxPulseUs);
        w.flag("inverted", joint.inverted);
        if (joint.commands) {
            w.open("commands", '[');
            for (const RobotModels::GripperCommand &command : *joint.commands) {
                w.open(nullptr, '{');
                w.string("id", command.id);
                w.string("name", command.name);
                w.number("angle", command.angle);
                w.close('}');
            }
            w.close(']');
        }
        w.close('}');
    }
    w.close(']');
    w.open("constraints", '[');
    for (const Constraint &rule : model.constraints) {
        w.open(nullptr, '{');
        w.string("id", rule.id);
        w.string("title", rule.title);
        w.string("description", rule.description);
        w.flag("enabled", rule.enabled);
        if (rule.minDifference)
            w.number("minDifference", *rule.minDifference);
        if (rule.maxDifference)
            w.number("maxDifference", *rule.maxDifference);
        w.close('}');
    }
    w.close(']');
    w.close('}');
}

// ---- Reading --------------------------------------------------------------------------------

// A JSON value with the line it starts on; members keep the file's order.
struct Node
{
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    int line = 0;
    bool flag = false;
    double number = 0.0;
    QString text;
    QList<Node> items;
    QList<std::pair<QString, Node>> members;

    [[nodiscard]] const Node *member(const QString &key) const
    {
        for (const auto &entry : members) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
};

struct ParseError
{
    Problem problem;
};

// A strict JSON reader (RFC 8259) that keeps line numbers. Nesting is limited, so a hostile
// file cannot exhaust the stack.
class Parser
{
public:
    explicit Parser(const QByteArray &text) : m_text(text) {}

    Node document()
    {
        skipSpace();
        if (atEnd())
            fail(QStringLiteral("the file is empty"), 0);
        Node root = value(0);
        skipSpace();
        if (!atEnd())
            fail(QStringLiteral("unexpected text after the end of the project"));
        return root;
    }

private:
    static constexpr int MAX_DEPTH = 64;

    [[noreturn]] void fail(const QString &text, int line = -1) const
    {
        throw ParseError{{line < 0 ? m_line : line, text}};
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    char peek() const { return atEnd() ? '\0' : m_text.at(m_pos); }

    // A line ends with LF, CR LF or a lone CR.
    void skipSpace()
    {
        while (!atEnd()) {
            const char c = m_text.at(m_pos);
            if (c == '\n' || (c == '\r' && (m_pos + 1 == m_text.size() || m_text.at(m_pos + 1) != '\n')))
                ++m_line;
            else if (c != ' ' && c != '\t' && c != '\r')
                return;
            ++m_pos;
        }
    }

    void expect(char c, const char *what)
    {
        skipSpace();
        if (peek() != c)
            fail(QStringLiteral("expected %1").arg(QLatin1String(what)));
        ++m_pos;
    }

    Node value(int depth)
    {
        if (depth > MAX_DEPTH)
            fail(QStringLiteral("the project is nested too deeply"));
        skipSpace();
        Node node;
        node.line = m_line;
        const char c = peek();
        if (c == '{') {
            node.kind = Node::Object;
            ++m_pos;
            skipSpace();
            if (peek() == '}') {
                ++m_pos;
                return node;
            }
            // The duplicate check is linear in the object's size: a scan while the object is
            // small, a hash set of its keys from then on.
            constexpr qsizetype SMALL = 8;
            QSet<QString> keys;
            for (;;) {
                skipSpace();
                if (peek() != '"')
                    fail(QStringLiteral("expected a key in quotes"));
                const int keyLine = m_line;
                QString key = string();
                bool twice = false;
                if (node.members.size() < SMALL) {
                    for (const auto &entry : node.members)
                        twice = twice || entry.first == key;
                } else {
                    if (keys.isEmpty()) {
                        for (const auto &entry : node.members)
                            keys.insert(entry.first);
                    }
                    const qsizetype known = keys.size();
                    keys.insert(key);
                    twice = keys.size() == known;
                }
                if (twice)
                    fail(QStringLiteral("the key \"%1\" appears twice").arg(shownText(key)), keyLine);
                expect(':', "\":\" after a key");
                Node member = value(depth + 1);
                node.members.append({std::move(key), std::move(member)});
                skipSpace();
                if (peek() == ',') {
                    ++m_pos;
                    continue;
                }
                expect('}', "\",\" or \"}\"");
                return node;
            }
        }
        if (c == '[') {
            node.kind = Node::Array;
            ++m_pos;
            skipSpace();
            if (peek() == ']') {
                ++m_pos;
                return node;
            }
            for (;;) {
                node.items.append(value(depth + 1));
                skipSpace();
                if (peek() == ',') {
                    ++m_pos;
                    continue;
                }
                expect(']', "\",\" or \"]\"");
                return node;
            }
        }
        if (c == '"') {
            node.kind = Node::String;
            node.text = string();
            return node;
        }
        if (c == '-' || (c >= '0' && c <= '9')) {
            node.kind = Node::Number;
            node.number = number();
            return node;
        }
        if (word("true")) {
            node.kind = Node::Bool;
            node.flag = true;
            return node;
        }
        if (word("false")) {
            node.kind = Node::Bool;
            return node;
        }
        if (word("null"))
            return node;
        if (atEnd())
            fail(QStringLiteral("the file ends too early"));
        fail(QStringLiteral("unexpected text, not JSON"));
    }

    bool word(const char *literal)
    {
        const qsizetype length = qsizetype(qstrlen(literal));
        if (m_text.mid(m_pos, length) != literal)
            return false;
        m_pos += length;
        return true;
    }

    double number()
    {
        const qsizetype start = m_pos;
        const auto digits = [this] {
            const qsizetype from = m_pos;
            while (peek() >= '0' && peek() <= '9')
                ++m_pos;
            return m_pos > from;
        };
        if (peek() == '-')
            ++m_pos;
        if (peek() == '0')
            ++m_pos;
        else if (!digits())
            fail(QStringLiteral("a malformed number"));
        if (peek() == '.') {
            ++m_pos;
            if (!digits())
                fail(QStringLiteral("a malformed number"));
        }
        if (peek() == 'e' || peek() == 'E') {
            ++m_pos;
            if (peek() == '+' || peek() == '-')
                ++m_pos;
            if (!digits())
                fail(QStringLiteral("a malformed number"));
        }
        const QByteArray text = m_text.mid(start, m_pos - start);
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok || !std::isfinite(value))
            fail(QStringLiteral("the number %1 is too large").arg(shownText(QString::fromLatin1(text))));
        return value;
    }

    QString string()
    {
        ++m_pos; // the opening quote
        QByteArray utf8;
        for (;;) {
            if (atEnd())
                fail(QStringLiteral("the file ends inside a text"));
            const char c = m_text.at(m_pos++);
            if (c == '"')
                break;
            if (uchar(c) < 0x20)
                fail(QStringLiteral("a line break or control character inside a text"));
            if (c != '\\') {
                // The plain run up to the next quote, escape or control character in one go.
                const qsizetype from = m_pos - 1;
                while (!atEnd() && m_text.at(m_pos) != '"' && m_text.at(m_pos) != '\\' &&
                       uchar(m_text.at(m_pos)) >= 0x20)
                    ++m_pos;
                utf8.append(m_text.constData() + from, m_pos - from);
                continue;
            }
            const char e = peek();
            ++m_pos;
            switch (e) {
            case '"':
            case '\\':
            case '/':
                utf8 += e;
                break;
            case 'b':
                utf8 += '\b';
                break;
            case 'f':
                utf8 += '\f';
                break;
            case 'n':
                utf8 += '\n';
                break;
            case 'r':
                utf8 += '\r';
                break;
            case 't':
                utf8 += '\t';
                break;
            case 'u': {
                char32_t code = hex4();
                if (code >= 0xD800 && code <= 0xDBFF) {
                    if (!word("\\u"))
                        fail(QStringLiteral("a broken \\u escape"));
                    const char32_t low = hex4();
                    if (low < 0xDC00 || low > 0xDFFF)
                        fail(QStringLiteral("a broken \\u escape"));
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                } else if (code >= 0xDC00 && code <= 0xDFFF) {
                    fail(QStringLiteral("a broken \\u escape"));
                }
                utf8 += QString::fromUcs4(&code, 1).toUtf8();
                break;
            }
            default:
                fail(QStringLiteral("an unknown escape in a text"));
            }
        }
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(utf8);
        if (decoder.hasError())
            fail(QStringLiteral("a text that is not UTF-8"));
        return text;
    }

    // Exactly four hexadecimal digits: no sign, no space, no "0x".
    char32_t hex4()
    {
        char32_t code = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            const int digit = c >= '0' && c <= '9'   ? c - '0'
                              : c >= 'a' && c <= 'f' ? c - 'a' + 10
                              : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                     : -1;
            if (digit < 0)
                fail(QStringLiteral("a broken \\u escape"));
            code = code * 16 + char32_t(digit);
            ++m_pos;
        }
        return code;
    }

    const QByteArray &m_text;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// ---- From the tree to the contents ----------------------------------------------------------

enum class Kind { Whole, Number, Flag, Text, List };

const char *kindName(Kind kind)
{
    switch (kind) {
    case Kind::Whole:
        return "a whole number";
    case Kind::Number:
        return "a number";
    case Kind::Flag:
        return "true or false";
    case Kind::Text:
        return "a text in quotes";
    case Kind::List:
        return "a list";
    }
    return "";
}

[[noreturn]] void refuse(int line, const QString &text)
{
    throw ParseError{{line, text}};
}

[[noreturn]] void wrongKind(const Node &node, Kind kind, const QString &key)
{
    refuse(node.line, QStringLiteral("expected %1 for %2").arg(QLatin1String(kindName(kind)), key));
}

QVariant valueOf(const Node &node, Kind kind, const QString &key)
{
    switch (kind) {
    case Kind::Whole:
        if (node.kind != Node::Number || node.number != std::floor(node.number))
            wrongKind(node, kind, key);
        if (std::abs(node.number) > double(std::numeric_limits<int>::max()))
            refuse(node.line, QStringLiteral("%1 is too large").arg(key));
        return int(node.number);
    case Kind::Number:
        if (node.kind != Node::Number)
            wrongKind(node, kind, key);
        return node.number;
    case Kind::Flag:
        if (node.kind != Node::Bool)
            wrongKind(node, kind, key);
        return node.flag;
    case Kind::Text:
        if (node.kind != Node::String)
            wrongKind(node, kind, key);
        return node.text;
    case Kind::List:
        if (node.kind != Node::Array)
            wrongKind(node, kind, key);
        return QVariant();
    }
    return QVariant();
}

const Node &required(const Node &object, const QString &key, Kind kind)
{
    const Node *found = object.member(key);
    if (!found)
        refuse(object.line, QStringLiteral("%1 is missing").arg(key));
    valueOf(*found, kind, key);
    return *found;
}

const Node &requiredObject(const Node &object, const QString &key)
{
    const Node *found = object.member(key);
    if (!found)
        refuse(object.line, QStringLiteral("%1 is missing").arg(key));
    if (found->kind != Node::Object)
        refuse(found->line, QStringLiteral("expected an object for %1").arg(key));
    return *found;
}

struct FieldSpec
{
    const char *key;
    Kind kind;
};

// Files written before the texts and the duration bounds were kept lack them: the catalogue
// model's stay.
const FieldSpec MODEL_FIELDS[] = {
    {"name", Kind::Text},             {"tagline", Kind::Text},
    {"description", Kind::Text},      {"controller", Kind::Text},
    {"driver", Kind::Text},           {"servoType", Kind::Text},
    {"bus", Kind::Text},              {"image", Kind::Text},
    {"i2cAddress", Kind::Whole},      {"pwmFrequencyHz", Kind::Whole},
    {"oscillatorHz", Kind::Whole},    {"naturalSecondsPer60Deg", Kind::Number},
    {"minDuration", Kind::Number},    {"maxDuration", Kind::Number},
    {"startupHoming", Kind::Flag},    {"startDelayMs", Kind::Whole},
    {"holdRefreshMs", Kind::Whole},   {"motionProfile", Kind::Text},
    {"releaseAfterSequence", Kind::Flag}, {"pwmDriverCode", Kind::Text},
    {"liveSilenceRelease", Kind::Flag},
};
const FieldSpec JOINT_FIELDS[] = {
    {"name", Kind::Text},        {"subtitle", Kind::Text},     {"accent", Kind::Text},
    {"channel", Kind::Whole},    {"mechMin", Kind::Number},    {"mechMax", Kind::Number},
    {"homeAngle", Kind::Number}, {"minPulseUs", Kind::Whole},  {"maxPulseUs", Kind::Whole},
    {"inverted", Kind::Flag},    {"commands", Kind::List},
};
const FieldSpec RULE_FIELDS[] = {
    {"title", Kind::Text},
    {"description", Kind::Text},
    {"enabled", Kind::Flag},
    {"minDifference", Kind::Number},
    {"maxDifference", Kind::Number},
};

template <size_t N>
QStringList keysOf(const FieldSpec (&specs)[N])
{
    QStringList keys;
    for (const FieldSpec &spec : specs)
        keys << QString::fromLatin1(spec.key);
    return keys;
}

// The fields of `object` that `specs` lists, in the file's order; unknown keys are ignored.
template <size_t N>
void readFields(const Node &object, const FieldSpec (&specs)[N], const QString &owner,
                QList<FieldEdit> &edits)
{
    for (const auto &[key, node] : object.members) {
        for (const FieldSpec &spec : specs) {
            if (key != QLatin1String(spec.key))
                continue;
            QVariant value = valueOf(node, spec.kind, key);
            if (spec.kind == Kind::List) {
                // A gripper's commands: records of id, name and angle.
                QVariantList commands;
                for (const Node &item : node.items) {
                    if (item.kind != Node::Object)
                        refuse(item.line, QStringLiteral("expected an object for a command"));
                    QVariantMap command;
                    command.insert(QStringLiteral("id"),
                                   valueOf(required(item, QStringLiteral("id"), Kind::Text),
                                           Kind::Text, QStringLiteral("id")));
                    command.insert(QStringLiteral("name"),
                                   valueOf(required(item, QStringLiteral("name"), Kind::Text),
                                           Kind::Text, QStringLiteral("name")));
                    command.insert(QStringLiteral("angle"),
                                   valueOf(required(item, QStringLiteral("angle"), Kind::Number),
                                           Kind::Number, QStringLiteral("angle")));
                    commands.append(command);
                }
                value = commands;
            }
            edits.append({owner, key, value, node.line});
        }
    }
}

Block readBlock(const Node &node)
{
    if (node.kind != Node::Object)
        refuse(node.line, QStringLiteral("expected an object for a block"));
    const auto field = [&node](const char *key, Kind kind) {
        const QString name = QString::fromLatin1(key);
        return valueOf(required(node, name, kind), kind, name);
    };
    Block block;
    block.blockId = field("blockId", Kind::Whole).toInt();
    block.jointId = field("jointId", Kind::Text).toString();
    block.role = field("role", Kind::Text).toString();
    block.targetAngle = field("targetAngle", Kind::Number).toDouble();
    block.commandId = field("commandId", Kind::Text).toString();
    block.startTime = field("startTime", Kind::Number).toDouble();
    block.duration = field("duration", Kind::Number).toDouble();
    block.naturalDuration = field("naturalDuration", Kind::Flag).toBool();
    if (block.blockId < 1)
        refuse(node.line, QStringLiteral("a block id must be 1 or more"));
    return block;
}

Contents contentsOf(const Node &root)
{
    if (root.kind != Node::Object)
        refuse(root.line, QStringLiteral("this is not an Orvane project"));
    const Node *format = root.member(QStringLiteral("format"));
    if (!format || format->kind != Node::String || format->text != QLatin1String(FORMAT))
        refuse(format ? format->line : root.line, QStringLiteral("this is not an Orvane project"));
    Contents contents;
    const Node &version = required(root, QStringLiteral("version"), Kind::Whole);
    contents.version = int(version.number);
    if (contents.version < 1)
        refuse(version.line, QStringLiteral("the version must be 1 or more"));
    if (contents.version > VERSION)
        refuse(0, QStringLiteral("the project was saved by a newer Orvane Robot Programmer (file "
                                 "version %1; this one opens up to version %2)")
                      .arg(contents.version)
                      .arg(VERSION));

    const Node &robot = requiredObject(root, QStringLiteral("robot"));
    contents.modelId = valueOf(required(robot, QStringLiteral("modelId"), Kind::Text), Kind::Text,
                               QStringLiteral("modelId"))
                           .toString();
    readFields(robot, MODEL_FIELDS, QString(), contents.modelFields);
    for (const FieldEdit &edit : contents.modelFields) {
        if (edit.key == QLatin1String("pwmDriverCode") &&
            !RobotModels::pwmDriverCodeFromKey(edit.value.toString()))
            refuse(edit.line, QStringLiteral("pwmDriverCode \"%1\" is neither \"%2\" nor \"%3\"")
                                  .arg(edit.value.toString(),
                                       RobotModels::pwmDriverCodeKey(
                                           RobotModels::PwmDriverCode::AdafruitLibrary),
                                       RobotModels::pwmDriverCodeKey(
                                           RobotModels::PwmDriverCode::BuiltIn)));
    }
    if (const Node *joints = robot.member(QStringLiteral("joints"))) {
        valueOf(*joints, Kind::List, QStringLiteral("joints"));
        QSet<QString> ids;
        for (const Node &joint : joints->items) {
            if (joint.kind != Node::Object)
                refuse(joint.line, QStringLiteral("expected an object for a joint"));
            const QString id = valueOf(required(joint, QStringLiteral("id"), Kind::Text),
                                       Kind::Text, QStringLiteral("id"))
                                   .toString();
            if (ids.contains(id))
                refuse(joint.line, QStringLiteral("the joint \"%1\" appears twice").arg(shownText(id)));
            ids.insert(id);
            readFields(joint, JOINT_FIELDS, id, contents.jointFields);
        }
    }
    if (const Node *rules = robot.member(QStringLiteral("constraints"))) {
        valueOf(*rules, Kind::List, QStringLiteral("constraints"));
        QSet<QString> ids;
        for (const Node &rule : rules->items) {
            if (rule.kind != Node::Object)
                refuse(rule.line, QStringLiteral("expected an object for a rule"));
            const QString id = valueOf(required(rule, QStringLiteral("id"), Kind::Text),
                                       Kind::Text, QStringLiteral("id"))
                                   .toString();
            if (ids.contains(id))
                refuse(rule.line, QStringLiteral("the rule \"%1\" appears twice").arg(shownText(id)));
            ids.insert(id);
            readFields(rule, RULE_FIELDS, id, contents.ruleFields);
        }
    }

    const Node &plan = requiredObject(root, QStringLiteral("plan"));
    const Node &nextId = required(plan, QStringLiteral("nextBlockId"), Kind::Whole);
    contents.nextBlockId = int(nextId.number);
    contents.nextBlockIdLine = nextId.line;
    // Below 1 the next new block would get an id the reader refuses; at the top of int's range
    // taking it would overflow.
    if (contents.nextBlockId < 1 || contents.nextBlockId > MAX_NEXT_BLOCK_ID)
        refuse(nextId.line, QStringLiteral("nextBlockId must be from 1 to %1").arg(MAX_NEXT_BLOCK_ID));
    const Node &blocks = required(plan, QStringLiteral("blocks"), Kind::List);
    QSet<int> ids;
    for (const Node &node : blocks.items) {
        const Block block = readBlock(node);
        if (ids.contains(block.blockId))
            refuse(node.line, QStringLiteral("the block id %1 is used twice").arg(block.blockId));
        ids.insert(block.blockId);
        if (block.blockId >= contents.nextBlockId)
            refuse(node.line, QStringLiteral("the block id %1 is not below nextBlockId (%2)")
                                  .arg(block.blockId)
                                  .arg(contents.nextBlockId));
        contents.blocks.append(block);
        contents.blockLines.append(node.line);
    }

    if (const Node *note = root.member(QStringLiteral("note")))
        contents.extras.note = valueOf(*note, Kind::Text, QStringLiteral("note")).toString();
    if (const Node *timeline = root.member(QStringLiteral("timeline"))) {
        if (timeline->kind != Node::Object)
            refuse(timeline->line, QStringLiteral("expected an object for timeline"));
        if (const Node *zoom = timeline->member(QStringLiteral("pixelsPerSecond")))
            contents.extras.pixelsPerSecond =
                valueOf(*zoom, Kind::Number, QStringLiteral("pixelsPerSecond")).toDouble();
        if (const Node *snap = timeline->member(QStringLiteral("snap")))
            contents.extras.snapEnabled =
                valueOf(*snap, Kind::Flag, QStringLiteral("snap")).toBool();
    }
    if (const Node *port = root.member(QStringLiteral("port"))) {
        const QString text = valueOf(*port, Kind::Text, QStringLiteral("port")).toString();
        if (isAcceptablePort(text))
            contents.extras.port = text;
    }
    return contents;
}

} // namespace

bool isAcceptablePort(const QString &port)
{
    return port.size() <= MAX_PORT_CHARS
           && std::none_of(port.cbegin(), port.cend(),
                           [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString shownText(const QString &text)
{
    constexpr int LIMIT = 40; // characters
    QString shown;
    qsizetype i = 0;
    for (int count = 0; i < text.size() && count < LIMIT; ++count) {
        char32_t code = text.at(i).unicode();
        qsizetype length = 1;
        if (QChar::isHighSurrogate(code) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            code = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            length = 2;
        }
        if (code == u'\n')
            shown += QStringLiteral("\\n");
        else if (code == u'\r')
            shown += QStringLiteral("\\r");
        else if (code == u'\t')
            shown += QStringLiteral("\\t");
        else if (const QChar::Category category = QChar::category(code);
                 category == QChar::Other_Control || category == QChar::Other_Format ||
                 category == QChar::Separator_Line || category == QChar::Separator_Paragraph)
            shown += QStringLiteral("\\u%1").arg(QString::number(uint(code), 16).toUpper().rightJustified(4, u'0'));
        else
            shown += text.mid(i, length);
        i += length;
    }
    if (i < text.size())
        shown += u'…';
    return shown;
}

QString Problem::message() const
{
    return line > 0 ? QStringLiteral("line %1: %2").arg(line).arg(text) : text;
}

QByteArray write(const ProjectSnapshot &project, const Extras &extras)
{
    Writer w;
    w.open(nullptr, '{');
    w.string("format", QString::fromLatin1(FORMAT));
    w.number("version", VERSION);
    writeModel(w, project.model);
    w.open("plan", '{');
    w.number("nextBlockId", project.nextBlockId);
    w.open("blocks", '[');
    for (const Block &block : project.blocks) {
        w.open(nullptr, '{');
        w.number("blockId", block.blockId);
        w.string("jointId", block.jointId);
        w.string("role", block.role);
        w.number("targetAngle", block.targetAngle);
        w.string("commandId", block.commandId);
        w.number("startTime", block.startTime);
        w.number("duration", block.duration);
        w.flag("naturalDuration", block.naturalDuration);
        w.close('}');
    }
    w.close(']');
    w.close('}');
    w.string("note", extras.note);
    w.open("timeline", '{');
    w.number("pixelsPerSecond", extras.pixelsPerSecond);
    w.flag("snap", extras.snapEnabled);
    w.close('}');
    // Only once a port is chosen, so that a project without one is written as before.
    if (!extras.port.isEmpty())
        w.string("port", extras.port);
    w.close('}');
    return w.text + '\n';
}

std::variant<Contents, Problem> parse(const QByteArray &text)
{
    if (text.size() > MAX_FILE_BYTES)
        return Problem{0, QStringLiteral("the file is too large for a project (%1 MB)")
                              .arg(double(text.size()) / (1024.0 * 1024.0), 0, 'f', 1)};
    try {
        Parser parser(text);
        return contentsOf(parser.document());
    } catch (const ParseError &error) {
        return error.problem;
    }
}

const QStringList &modelFieldKeys()
{
    static const QStringList keys = keysOf(MODEL_FIELDS);
    return keys;
}

const QStringList &jointFieldKeys()
{
    static const QStringList keys = keysOf(JOINT_FIELDS);
    return keys;
}

const QStringList &ruleFieldKeys()
{
    static const QStringList keys = keysOf(RULE_FIELDS);
    return keys;
}

} // namespace ProjectFile
