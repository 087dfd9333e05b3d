#include "robotstore.h"

#include "projectfile.h"
#include "robotfile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>

using RobotModels::RobotModel;

namespace {

// A file's text, or why it could not be read; a file larger than any robot is not read at all.
std::variant<QByteArray, QString> fileText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("the file cannot be opened");
    if (file.size() > ProjectFile::MAX_FILE_BYTES)
        return QStringLiteral("the file is too large for a robot");
    return file.readAll();
}

QString writeFile(const QString &path, const QByteArray &text)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size() || !file.commit())
        return QStringLiteral("the file %1 cannot be written").arg(QFileInfo(path).fileName());
    return {};
}

} // namespace

QString RobotStore::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) +
           QStringLiteral("/robots");
}

RobotStore::RobotStore(QString folder) : m_folder(std::move(folder))
{
    reload();
}

void RobotStore::reload()
{
    m_entries.clear();
    m_skipped.clear();
    for (RobotModel &model : RobotModels::allModels())
        m_entries.append({std::move(model), true, {}});
    const qsizetype factories = m_entries.size();
    const QDir dir(m_folder);
    const QStringList names = dir.entryList({QStringLiteral("*") + QLatin1String(SUFFIX)},
                                            QDir::Files | QDir::Readable, QDir::Name);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        auto text = fileText(path);
        if (const QString *problem = std::get_if<QString>(&text)) {
            m_skipped.append({name, *problem});
            continue;
        }
        auto read = RobotFile::read(std::get<QByteArray>(text));
        if (const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&read)) {
            m_skipped.append({name, problem->message()});
            continue;
        }
        RobotModel model = std::get<RobotModel>(std::move(read));
        if (const Entry *taken = find(model.id)) {
            m_skipped.append({name, taken->factory
                                        ? QStringLiteral("the id \"%1\" is a factory robot's")
                                              .arg(model.id)
                                        : QStringLiteral("the id \"%1\" is already %2's")
                                              .arg(model.id, QFileInfo(taken->path).fileName())});
            continue;
        }
        m_entries.append({std::move(model), false, path});
    }
    std::stable_sort(m_entries.begin() + factories, m_entries.end(),
                     [](const Entry &a, const Entry &b) {
                         const int byName = a.model.name.compare(b.model.name, Qt::CaseInsensitive);
                         return byName != 0 ? byName < 0 : a.model.id < b.model.id;
                     });
}

const RobotStore::Entry *RobotStore::find(const QString &id) const
{
    const auto found = std::find_if(m_entries.cbegin(), m_entries.cend(),
                                    [&id](const Entry &entry) { return entry.model.id == id; });
    return found == m_entries.cend() ? nullptr : &*found;
}

bool RobotStore::isUserRobot(const QString &id) const
{
    const Entry *entry = find(id);
    return entry && !entry->factory;
}

QString RobotStore::freeId(const QString &name) const
{
    QString base;
    for (const QChar c : name.toLower()) {
        const bool plain = (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        if (plain)
            base += c;
        else if (!base.isEmpty() && !base.endsWith(u'-'))
            base += u'-';
    }
    base.truncate(ProjectFile::MAX_ID_CHARS - 8); // room for "-" and a number
    while (base.endsWith(u'-'))
        base.chop(1);
    if (base.isEmpty())
        base = QStringLiteral("robot");
    QString id = base;
    for (int number = 2; find(id) || QFileInfo::exists(pathFor(id)); ++number)
        id = base + u'-' + QString::number(number);
    return id;
}

QString RobotStore::pathFor(const QString &id) const
{
    return QDir(m_folder).filePath(id + QLatin1String(SUFFIX));
}

RobotStore::Outcome RobotStore::store(RobotModel model, const QString &path)
{
    if (!QDir().mkpath(m_folder))
        return {{}, QStringLiteral("the folder %1 cannot be made").arg(m_folder)};
    const QByteArray text = RobotFile::write(model);
    // What is stored must read back as it is: a robot no setter would take is not kept.
    const auto back = RobotFile::read(text);
    if (const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&back))
        return {{}, problem->message()};
    if (QString problem = writeFile(path, text); !problem.isEmpty())
        return {{}, problem};
    reload();
    return {model.id, {}};
}

RobotStore::Outcome RobotStore::save(const RobotModel &model, const QString &name)
{
    RobotModel copy = model;
    const QString trimmed = name.trimmed();
    if (trimmed.size() > MAX_NAME_CHARS)
        return {{}, QStringLiteral("a name has at most %1 characters").arg(MAX_NAME_CHARS)};
    if (!trimmed.isEmpty())
        copy.name = trimmed;
    if (const Entry *entry = find(copy.id); entry && !entry->factory)
        return store(std::move(copy), entry->path);
    if (find(copy.id) || !ProjectFile::isSafeId(copy.id) || QFileInfo::exists(pathFor(copy.id)))
        copy.id = freeId(copy.name);
    return store(std::move(copy), pathFor(copy.id));
}

RobotStore::Outcome RobotStore::rename(const QString &id, const QString &name)
{
    const Entry *entry = find(id);
    if (!entry || entry->factory)
        return {{}, QStringLiteral("only a user robot can be renamed")};
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > MAX_NAME_CHARS)
        return {{}, QStringLiteral("a name has 1 to %1 characters").arg(MAX_NAME_CHARS)};
    RobotModel model = entry->model;
    model.name = trimmed;
    return store(std::move(model), entry->path);
}

RobotStore::Outcome RobotStore::duplicate(const QString &id)
{
    const Entry *entry = find(id);
    if (!entry)
        return {{}, QStringLiteral("there is no robot \"%1\"").arg(id)};
    RobotModel model = entry->model;
    model.name = (model.name + QStringLiteral(" copy")).left(MAX_NAME_CHARS);
    model.id = freeId(model.name);
    return store(std::move(model), pathFor(model.id));
}

RobotStore::Outcome RobotStore::remove(const QString &id)
{
    const Entry *entry = find(id);
    if (!entry || entry->factory)
        return {{}, QStringLiteral("only a user robot can be deleted")};
    if (!QFile::remove(entry->path))
        return {{}, QStringLiteral("the file %1 cannot be deleted")
                        .arg(QFileInfo(entry->path).fileName())};
    reload();
    return {id, {}};
}

RobotStore::Outcome RobotStore::exportTo(const QString &id, const QString &path) const
{
    const Entry *entry = find(id);
    if (!entry)
        return {{}, QStringLiteral("there is no robot \"%1\"").arg(id)};
    if (QString problem = writeFile(path, RobotFile::write(entry->model)); !problem.isEmpty())
        return {{}, problem};
    return {id, {}};
}

RobotStore::Outcome RobotStore::importFrom(const QString &path)
{
    auto text = fileText(path);
    if (const QString *problem = std::get_if<QString>(&text))
        return {{}, *problem};
    auto read = RobotFile::read(std::get<QByteArray>(text));
    if (const ProjectFile::Problem *problem = std::get_if<ProjectFile::Problem>(&read))
        return {{}, problem->message()};
    RobotModel model = std::get<RobotModel>(std::move(read));
    if (find(model.id) || QFileInfo::exists(pathFor(model.id)))
        model.id = freeId(model.name);
    return store(std::move(model), pathFor(model.id));
}
