#include "projectfile.h"

#include "fieldtable.h"

#include <QHash>
#include <QSet>
#include <QStringDecoder>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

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
    // to_chars without a precision takes the shorter of plain and exponent notation, so 20.0 gives
    // 20 but 25000000.0 gives 2.5e+07. It writes no terminating zero, so the length has to come
    // from result.ptr.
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

    void open(const QByteArray &key, char bracket) { open(key.constData(), bracket); }
    void value(const QByteArray &key, const QByteArray &valueText) { value(key.constData(), valueText); }
    void number(const QByteArray &key, double value) { number(key.constData(), value); }
    void flag(const QByteArray &key, bool value) { flag(key.constData(), value); }
    void string(const QByteArray &key, const QString &value) { string(key.constData(), value); }

    // Starts an object or array as a member of the current one. Each open needs a close with the
    // matching bracket; the Writer does not check the pairing.
    void open(const char *key, char bracket)
    {
        member(key);
        text += bracket;
        ++m_depth;
        m_first = true;
    }
    // The depth drops first, so the bracket lines up with the line that opened it. If m_first is
    // still true nothing was written inside, and an empty list stays on one line as [].
    void close(char bracket)
    {
        --m_depth;
        if (!m_first)
            newline();
        text += bracket;
        // The container just closed was itself a member of its parent, so the next member there
        // needs a comma. That is why one flag is enough and no stack of flags is kept.
        m_first = false;
    }
    void value(const char *key, const QByteArray &valueText)
    {
        member(key);
        text += valueText;
    }
    // The parameter hides the method of the same name, hence this->value.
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
        // The root value sits at depth 0 and gets neither a comma nor a line break before it.
        if (m_depth > 0) {
            if (!m_first)
                text += ',';
            newline();
        }
        m_first = false;
        if (key) {
            text += '"';
            // Keys are copied without escaping, so they must be plain literals free of quotes and
            // backslashes.
            text += key;
            text += "\": ";
        }
    }

    int m_depth = 0;
    bool m_first = true;
};

// The fields of a record under the field table's keys, in the table's order. A field stored in
// another form than the table's member (the driver code, the commands) is written by `special`.
template <typename Record, typename Special>
void writeFields(Writer &w, const Record &record,
                 std::span<const FieldTable::FieldOf<Record>> fields, Special special)
{
    for (const FieldTable::FieldOf<Record> &entry : fields) {
        const QByteArray key = entry.field.key.toLatin1();
        std::visit(
            [&](const auto &member) {
                using M = std::decay_t<decltype(member)>;
                if constexpr (std::is_same_v<M, std::monostate>)
                    special(key);
                else if constexpr (std::is_same_v<M, bool Record::*>)
                    w.flag(key, record.*member);
                else if constexpr (std::is_same_v<M, QString Record::*>)
                    w.string(key, record.*member);
                else if constexpr (std::is_same_v<M, std::optional<double> Record::*>) {
                    if (record.*member) // a rule's bound, only where the rule has one
                        w.number(key, *(record.*member));
                } else
                    w.number(key, double(record.*member));
            },
            entry.member);
    }
}

void writeModel(Writer &w, const RobotModel &model)
{
    w.open("robot", '{');
    w.string("modelId", model.id);
    writeFields(w, model, FieldTable::modelFields(), [&](const QByteArray &key) {
        if (key == "pwmDriverCode")
            w.string(key, RobotModels::pwmDriverCodeKey(model.pwmDriverCode));
    });
    w.open("joints", '[');
    for (const Joint &joint : model.joints) {
        w.open(nullptr, '{');
        w.string("id", joint.id);
        w.string("role", RobotModels::jointRoleKey(joint.role));
        w.number("nominalMin", joint.nominalMin);
        w.number("nominalMax", joint.nominalMax);
        w.string("motion", RobotModels::jointMotionKey(joint.motion));
        w.number("linkLengthMm", joint.linkLengthMm);
        w.number("zeroDirection", joint.zeroDirection);
        w.flag("pitchFromGround", joint.pitchFromGround);
        writeFields(w, joint, FieldTable::jointFields(), [&](const QByteArray &key) {
            if (key != "commands" || !joint.commands)
                return;
            w.open("commands", '[');
            for (const RobotModels::GripperCommand &command : *joint.commands) {
                w.open(nullptr, '{');
                w.string("id", command.id);
                w.string("name", command.name);
                w.number("angle", command.angle);
                w.close('}');
            }
            w.close(']');
        });
        w.close('}');
    }
    w.close(']');
    w.open("constraints", '[');
    for (const Constraint &rule : model.constraints) {
        w.open(nullptr, '{');
        w.string("id", rule.id);
        w.string("type", rule.type);
        w.string("jointA", rule.jointA);
        w.string("jointB", rule.jointB);
        writeFields(w, rule, FieldTable::ruleFields(), [](const QByteArray &) {});
        w.close('}');
    }
    w.close(']');
    w.close('}');
}

// ---- Reading --------------------------------------------------------------------------------

// A JSON value with the line it starts on; members keep the file's order.
struct Node
{
    // The kind tells which one of the fields below holds the value; the others keep their
    // defaults. Null has no field of its own.
    enum Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Null;
    int line = 0;
    bool flag = false;
    double number = 0.0;
    QString text;
    QList<Node> items;
    QList<std::pair<QString, Node>> members;

    // Finds a member by a linear search, or gives nullptr, also for a node that is not an object.
    // Parser refuses repeated keys, so there is at most one match. The pointer leads into this
    // node and is valid only while the tree lives unchanged.
    [[nodiscard]] const Node *member(const QString &key) const
    {
        for (const auto &entry : members) {
            if (entry.first == key)
                return &entry.second;
        }
        return nullptr;
    }
};

// The exception of both reading stages, thrown by Parser::fail and refuse and caught in parse.
struct ParseError
{
    Problem problem;
};

// A strict JSON reader (RFC 8259) that keeps line numbers. Nesting is limited, so a hostile
// file cannot exhaust the stack. Its messages name the document as `what`: "project" or
// "robot file".
class Parser
{
public:
    Parser(const QByteArray &text, QLatin1String what) : m_text(text), m_what(what) {}

    Node document()
    {
        skipSpace();
        if (atEnd())
            fail(QStringLiteral("the file is empty"), 0);
        Node root = value(0);
        skipSpace();
        if (!atEnd())
            fail(QStringLiteral("unexpected text after the end of the %1").arg(m_what));
        return root;
    }

private:
    // Each level of nesting costs one recursive call of value. The root has depth 0, so a value at
    // depth 64 is still read and one at depth 65 is refused.
    static constexpr int MAX_DEPTH = 64;

    // Reports the current line unless another is given. Being noreturn, it lets value end in a
    // call to it without returning a Node.
    [[noreturn]] void fail(const QString &text, int line = -1) const
    {
        throw ParseError{{line < 0 ? m_line : line, text}};
    }
    bool atEnd() const { return m_pos >= m_text.size(); }
    // Gives '\0' at the end of the text, so callers can compare with an expected character without
    // a bounds check first. A real zero byte looks the same; only atEnd tells the two apart.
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
            fail(QStringLiteral("the %1 is nested too deeply").arg(m_what));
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

    // Moves on only when the whole literal matches. Near the end of the text mid returns fewer
    // bytes, which then compare unequal.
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
    QLatin1String m_what;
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

// The counterpart of Parser::fail for the finished tree, where the line comes from a node; 0 means
// no particular line.
[[noreturn]] void refuse(int line, const QString &text)
{
    throw ParseError{{line, text}};
}

[[noreturn]] void wrongKind(const Node &node, Kind kind, const QString &key)
{
    refuse(node.line, QStringLiteral("expected %1 for %2").arg(QLatin1String(kindName(kind)), key));
}

// Checks a node against the expected kind and returns its value as int, double, bool or QString.
// For a list it returns an empty QVariant, and the caller goes through node.items itself.
QVariant valueOf(const Node &node, Kind kind, const QString &key)
{
    switch (kind) {
    case Kind::Whole:
        // The value is tested, not its spelling, so 50.0 and 2.5e+07 pass as whole numbers. The
        // writer depends on this, as it may use an exponent for a large whole number.
        if (node.kind != Node::Number || node.number != std::floor(node.number))
            wrongKind(node, kind, key);
        // Without this limit the cast to int below would be undefined for large values. It is
        // symmetric, so -2147483648 is refused as well.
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

// A missing key is reported at the line of the object, a wrong kind at the line of the value.
const Node &required(const Node &object, const QString &key, Kind kind)
{
    const Node *found = object.member(key);
    if (!found)
        refuse(object.line, QStringLiteral("%1 is missing").arg(key));
    // Called only for its checks. Callers may afterwards read number, text or items directly, as
    // contentsOf does with the version.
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
    QString key;
    Kind kind;
};

// The file's kind of a field of the table: a choice is written as its key.
Kind kindOf(FieldTable::Kind kind)
{
    switch (kind) {
    case FieldTable::Kind::Whole:
        return Kind::Whole;
    case FieldTable::Kind::Number:
        return Kind::Number;
    case FieldTable::Kind::Flag:
        return Kind::Flag;
    case FieldTable::Kind::Choice:
    case FieldTable::Kind::Text:
        return Kind::Text;
    case FieldTable::Kind::List:
        return Kind::List;
    }
    return Kind::Text;
}

template <typename Record>
QList<FieldSpec> specsOf(std::span<const FieldTable::FieldOf<Record>> fields)
{
    QList<FieldSpec> specs;
    for (const FieldTable::FieldOf<Record> &entry : fields)
        specs.append({entry.field.key.toString(), kindOf(entry.field.kind)});
    return specs;
}

// The fields of the robot, its joints and its rules: the field table's. Files of version 1
// written before the texts and the duration bounds were kept lack them: the catalogue model's
// stay.
const QList<FieldSpec> &modelSpecs()
{
    static const QList<FieldSpec> specs = specsOf(FieldTable::modelFields());
    return specs;
}

const QList<FieldSpec> &jointSpecs()
{
    static const QList<FieldSpec> specs = specsOf(FieldTable::jointFields());
    return specs;
}

const QList<FieldSpec> &ruleSpecs()
{
    static const QList<FieldSpec> specs = specsOf(FieldTable::ruleFields());
    return specs;
}

QStringList keysOf(const QList<FieldSpec> &specs)
{
    QStringList keys;
    for (const FieldSpec &spec : specs)
        keys << spec.key;
    return keys;
}

// The fields of `object` that `specs` lists, in the file's order; unknown keys are ignored.
void readFields(const Node &object, const QList<FieldSpec> &specs, const QString &owner,
                QList<FieldEdit> &edits)
{
    for (const auto &[key, node] : object.members) {
        for (const FieldSpec &spec : specs) {
            if (key != spec.key)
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

// Every field the specs list must be there, except those `optional` names: a robot that is
// described completely holds them all.
void requireAll(const Node &object, const QList<FieldSpec> &specs, const QString &where,
                const QStringList &optional = {})
{
    for (const FieldSpec &spec : specs) {
        if (!optional.contains(spec.key) && !object.member(spec.key))
            refuse(object.line, QStringLiteral("%1 is missing for %2").arg(spec.key, where));
    }
}

QString textOf(const Node &object, const char *key)
{
    const QString name = QString::fromLatin1(key);
    return valueOf(required(object, name, Kind::Text), Kind::Text, name).toString();
}

double numberOf(const Node &object, const char *key, const RobotModels::FieldRange &range,
                const QString &where)
{
    const QString name = QString::fromLatin1(key);
    const Node &node = required(object, name, Kind::Number);
    if (!RobotModels::inRange(node.number, range))
        refuse(node.line, QStringLiteral("%1 %2 for %3 is outside %4–%5")
                              .arg(name)
                              .arg(node.number)
                              .arg(where)
                              .arg(range.from)
                              .arg(range.to));
    return node.number;
}

// An id of the file's robot, joint or rule: safe, and (among `taken`) its own.
QString idOf(const Node &object, const char *what, QSet<QString> &taken)
{
    const Node &node = required(object, QStringLiteral("id"), Kind::Text);
    const QString id = node.text;
    if (!isSafeId(id))
        refuse(node.line, QStringLiteral("the %1 id \"%2\" is not an id: use 1 to %3 letters, "
                                         "digits, \"-\" and \"_\", starting with a letter or digit")
                              .arg(QLatin1String(what), shownText(id))
                              .arg(MAX_ID_CHARS));
    if (taken.contains(id))
        refuse(object.line,
               QStringLiteral("the %1 \"%2\" appears twice").arg(QLatin1String(what), shownText(id)));
    taken.insert(id);
    return id;
}

// The robot's structure, from a robot that describes itself completely (version 2 on, and
// every robot file); its fields are set on it afterwards, through the setters.
RobotModel structureOf(const Node &robot, const QString &modelId)
{
    RobotModel model;
    model.id = modelId;
    requireAll(robot, modelSpecs(), QStringLiteral("the robot"));
    const Node &joints = required(robot, QStringLiteral("joints"), Kind::List);
    if (joints.items.isEmpty() || joints.items.size() > MAX_JOINTS)
        refuse(joints.line, QStringLiteral("a robot has 1 to %1 servos, this one %2")
                                .arg(MAX_JOINTS)
                                .arg(joints.items.size()));
    QSet<QString> jointIds;
    for (const Node &node : joints.items) {
        if (node.kind != Node::Object)
            refuse(node.line, QStringLiteral("expected an object for a joint"));
        Joint joint;
        joint.id = idOf(node, "joint", jointIds);
        const QString where = QStringLiteral("the joint \"%1\"").arg(joint.id);
        const Node &role = required(node, QStringLiteral("role"), Kind::Text);
        const std::optional<RobotModels::JointRole> roleKey = RobotModels::jointRoleFromKey(role.text);
        if (!roleKey)
            refuse(role.line, QStringLiteral("role \"%1\" of %2 is neither \"axis\" nor \"gripper\"")
                                  .arg(shownText(role.text), where));
        joint.role = *roleKey;
        const RobotModels::FieldRange nominal{RobotModels::NOMINAL_MIN, RobotModels::NOMINAL_MAX};
        joint.nominalMin = numberOf(node, "nominalMin", nominal, where);
        joint.nominalMax = numberOf(node, "nominalMax", nominal, where);
        if (joint.nominalMin >= joint.nominalMax)
            refuse(required(node, QStringLiteral("nominalMax"), Kind::Number).line,
                   QStringLiteral("nominalMax of %1 is not above its nominalMin").arg(where));
        const Node &motion = required(node, QStringLiteral("motion"), Kind::Text);
        const std::optional<RobotModels::JointMotion> motionKey =
            RobotModels::jointMotionFromKey(motion.text);
        if (!motionKey)
            refuse(motion.line,
                   QStringLiteral("motion \"%1\" of %2 is none of \"other\", \"baseTurn\", "
                                  "\"pitch\" and \"jaws\"")
                       .arg(shownText(motion.text), where));
        joint.motion = *motionKey;
        joint.linkLengthMm = numberOf(node, "linkLengthMm", LINK_LENGTH_RANGE, where);
        joint.zeroDirection = numberOf(node, "zeroDirection", ZERO_DIRECTION_RANGE, where);
        joint.pitchFromGround =
            valueOf(required(node, QStringLiteral("pitchFromGround"), Kind::Flag), Kind::Flag,
                    QStringLiteral("pitchFromGround"))
                .toBool();
        // A gripper's commands are set with its other fields; an axis has none.
        const bool gripper = joint.role == RobotModels::JointRole::Gripper;
        requireAll(node, jointSpecs(), where,
                   gripper ? QStringList() : QStringList{QStringLiteral("commands")});
        if (gripper)
            joint.commands = QList<RobotModels::GripperCommand>();
        model.joints.append(joint);
    }
    const Node &rules = required(robot, QStringLiteral("constraints"), Kind::List);
    QSet<QString> ruleIds;
    for (const Node &node : rules.items) {
        if (node.kind != Node::Object)
            refuse(node.line, QStringLiteral("expected an object for a rule"));
        Constraint rule;
        rule.id = idOf(node, "rule", ruleIds);
        const QString where = QStringLiteral("the rule \"%1\"").arg(rule.id);
        rule.type = textOf(node, "type");
        for (const char *key : {"jointA", "jointB"}) {
            const Node &joint = required(node, QString::fromLatin1(key), Kind::Text);
            if (!jointIds.contains(joint.text))
                refuse(joint.line, QStringLiteral("%1 of %2 names no joint of the robot: \"%3\"")
                                       .arg(QLatin1String(key), where, shownText(joint.text)));
        }
        rule.jointA = textOf(node, "jointA");
        rule.jointB = textOf(node, "jointB");
        if (rule.jointA == rule.jointB)
            refuse(node.line, QStringLiteral("%1 is between a joint and itself").arg(where));
        // A spread rule's bounds are set with its other fields; no other rule has them.
        const bool spread = rule.type == QLatin1String("angleDifference");
        for (const char *key : {"minDifference", "maxDifference"}) {
            const Node *bound = node.member(QString::fromLatin1(key));
            if (bound && !spread)
                refuse(bound->line, QStringLiteral("%1 has %2, but only a spread rule "
                                                   "(\"angleDifference\") has bounds")
                                        .arg(where, QLatin1String(key)));
            if (bound)
                (key == std::string_view("minDifference") ? rule.minDifference
                                                          : rule.maxDifference) = 0.0;
        }
        requireAll(node, ruleSpecs(), where,
                   {QStringLiteral("minDifference"), QStringLiteral("maxDifference")});
        model.constraints.append(rule);
    }
    return model;
}

// Unlike the model's settings, every field of a block is required, so no struct default can slip
// in for a missing one.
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

// The robot of a project or a robot file: its fields as edits and, for a robot that describes
// itself completely (`complete`), its structure.
void readRobot(const Node &robot, bool complete, Contents &contents)
{
    contents.modelId = valueOf(required(robot, QStringLiteral("modelId"), Kind::Text), Kind::Text,
                               QStringLiteral("modelId"))
                           .toString();
    if (complete) {
        const Node &id = required(robot, QStringLiteral("modelId"), Kind::Text);
        if (!isSafeId(contents.modelId))
            refuse(id.line, QStringLiteral("the robot id \"%1\" is not an id: use 1 to %2 "
                                           "letters, digits, \"-\" and \"_\", starting with a "
                                           "letter or digit")
                                .arg(shownText(contents.modelId))
                                .arg(MAX_ID_CHARS));
        contents.structure = structureOf(robot, contents.modelId);
    }
    readFields(robot, modelSpecs(), QString(), contents.modelFields);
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
            readFields(joint, jointSpecs(), id, contents.jointFields);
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
            readFields(rule, ruleSpecs(), id, contents.ruleFields);
        }
    }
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

    readRobot(requiredObject(root, QStringLiteral("robot")), contents.version >= 2, contents);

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

Contents robotContentsOf(const Node &root)
{
    if (root.kind != Node::Object)
        refuse(root.line, QStringLiteral("this is not an Orvane robot"));
    const Node *format = root.member(QStringLiteral("format"));
    if (!format || format->kind != Node::String || format->text != QLatin1String(ROBOT_FORMAT))
        refuse(format ? format->line : root.line, QStringLiteral("this is not an Orvane robot"));
    Contents contents;
    const Node &version = required(root, QStringLiteral("version"), Kind::Whole);
    contents.version = int(version.number);
    if (contents.version < 1)
        refuse(version.line, QStringLiteral("the version must be 1 or more"));
    if (contents.version > ROBOT_VERSION)
        refuse(0, QStringLiteral("the robot was saved by a newer Orvane Robot Programmer (file "
                                 "version %1; this one opens up to version %2)")
                      .arg(contents.version)
                      .arg(ROBOT_VERSION));
    readRobot(requiredObject(root, QStringLiteral("robot")), true, contents);
    return contents;
}

} // namespace

bool isSafeId(const QString &id)
{
    const auto plain = [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
    };
    return !id.isEmpty() && id.size() <= MAX_ID_CHARS && plain(id.front()) &&
           std::all_of(id.cbegin(), id.cend(),
                       [&](QChar c) { return plain(c) || c == u'-' || c == u'_'; });
}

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
        Parser parser(text, QLatin1String("project"));
        return contentsOf(parser.document());
    } catch (const ParseError &error) {
        return error.problem;
    }
}

QByteArray writeRobot(const RobotModels::RobotModel &model)
{
    Writer w;
    w.open(nullptr, '{');
    w.string("format", QString::fromLatin1(ROBOT_FORMAT));
    w.number("version", ROBOT_VERSION);
    writeModel(w, model);
    w.close('}');
    return w.text + '\n';
}

std::variant<Contents, Problem> parseRobot(const QByteArray &text)
{
    if (text.size() > MAX_FILE_BYTES)
        return Problem{0, QStringLiteral("the file is too large for a robot (%1 MB)")
                              .arg(double(text.size()) / (1024.0 * 1024.0), 0, 'f', 1)};
    try {
        Parser parser(text, QLatin1String("robot file"));
        return robotContentsOf(parser.document());
    } catch (const ParseError &error) {
        return error.problem;
    }
}

const QStringList &modelFieldKeys()
{
    static const QStringList keys = keysOf(modelSpecs());
    return keys;
}

const QStringList &jointFieldKeys()
{
    static const QStringList keys = keysOf(jointSpecs());
    return keys;
}

const QStringList &ruleFieldKeys()
{
    static const QStringList keys = keysOf(ruleSpecs());
    return keys;
}

} // namespace ProjectFile
