#include "codeview.h"

#include "movementplan.h"
#include "navigation.h"
#include "robotlibrary.h"
#include "uploadfacts.h"

#include <QHash>
#include <QQmlEngine>
#include <QSettings>

namespace {

const QString EXPANDED_KEY = QStringLiteral("codeView/uploadCardExpanded");

} // namespace

CodeView::CodeView(MovementPlan *plan, RobotLibrary *library, Navigation *navigation,
                   QObject *parent)
    : QObject(parent), m_plan(plan), m_library(library), m_navigation(navigation)
{
    m_uploadCardExpanded = QSettings().value(EXPANDED_KEY, true).toBool();
    if (m_library)
        connect(m_library, &RobotLibrary::currentModelChanged, this, [this] {
            updateUploadFacts();
            updateIssueRows();
        });
    if (m_plan)
    {
        connect(m_plan, &MovementPlan::validationChanged, this, &CodeView::updateIssueRows);
        connect(m_plan, &MovementPlan::planChanged, this, &CodeView::updateIssueRows);
    }
    if (m_navigation)
        connect(m_navigation, &Navigation::currentModuleChanged, this, [this] {
            if (m_issueRowsStale)
                updateIssueRows();
        });
    updateUploadFacts();
    updateIssueRows();
}

CodeView *CodeView::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    auto *plan = qmlEngine->singletonInstance<MovementPlan *>(
        qmlTypeId("TolvekArm", 1, 0, "MovementPlan"));
    auto *library = qmlEngine->singletonInstance<RobotLibrary *>(
        qmlTypeId("TolvekArm", 1, 0, "RobotLibrary"));
    auto *navigation = qmlEngine->singletonInstance<Navigation *>(
        qmlTypeId("TolvekArm", 1, 0, "Navigation"));
    return new CodeView(plan, library, navigation);
}

void CodeView::setUploadCardExpanded(bool expanded)
{
    if (m_uploadCardExpanded == expanded)
        return;
    m_uploadCardExpanded = expanded;
    QSettings().setValue(EXPANDED_KEY, expanded);
    emit uploadCardExpandedChanged();
}

bool CodeView::savedUploadCardExpanded() const
{
    return QSettings().value(EXPANDED_KEY, true).toBool();
}

QString CodeView::labelOf(const PlanMath::Block &block) const
{
    // A block can name a joint that the current model lacks; its id then stands in for the name.
    const RobotModels::Joint *joint =
        m_library ? RobotModels::findJoint(&m_library->model(), block.jointId) : nullptr;
    const QString name = joint ? joint->name : block.jointId;
    // Start times are never negative; "+ 0.0" keeps a -0 from showing a sign.
    return QStringLiteral("%1 · %2 s").arg(name, QString::number(block.startTime + 0.0, 'f', 2));
}

QString CodeView::blockLabel(int blockId) const
{
    if (!m_plan)
        return {};
    for (const PlanMath::Block &block : m_plan->snapshotBlocks()) {
        if (block.blockId == blockId)
            return labelOf(block);
    }
    return {};
}

void CodeView::updateUploadFacts()
{
    if (!m_library)
        return;
    QVariantList facts;
    QStringList summary;
    QString caution;
    for (const UploadFacts::Fact &fact : UploadFacts::facts(m_library->model())) {
        // The power rule can damage the board when ignored: the closed card keeps it apart, so
        // that it never elides.
        if (fact.key == QLatin1String("power"))
            caution = fact.brief;
        else if (!fact.brief.isEmpty())
            summary.append(fact.brief);
        facts.append(QVariantMap{{QStringLiteral("key"), fact.key},
                                 {QStringLiteral("label"), fact.label},
                                 {QStringLiteral("value"), fact.value},
                                 {QStringLiteral("detail"), fact.detail}});
    }
    if (facts == m_uploadFacts)
        return;
    m_uploadFacts = facts;
    m_uploadSummary = summary.join(QStringLiteral(" · "));
    m_uploadCaution = caution;
    emit uploadFactsChanged();
}

bool CodeView::issueRowsShown() const
{
    return !m_navigation || m_navigation->currentModule() == m_navigation->moduleCode();
}

void CodeView::updateIssueRows()
{
    if (!m_plan)
        return;
    // Rebuilding the rows names every block again: an edit in Blocks leaves that for the moment
    // the Code module is shown.
    m_issueRowsStale = !issueRowsShown();
    if (m_issueRowsStale)
        return;
    QHash<int, QString> labels;
    for (const PlanMath::Block &block : m_plan->snapshotBlocks())
        labels.insert(block.blockId, labelOf(block));
    QVariantList rows;
    for (const QVariant &value : m_plan->issues()) {
        QVariantMap issue = value.toMap();
        QStringList named;
        int first = -1;
        for (const QVariant &id : issue.value(QStringLiteral("blockIds")).toList()) {
            if (first == -1)
                first = id.toInt();
            const QString label = labels.value(id.toInt());
            if (!label.isEmpty())
                named.append(label);
        }
        issue.insert(QStringLiteral("blockLabel"), named.join(QStringLiteral(", ")));
        issue.insert(QStringLiteral("firstBlockId"), first);
        rows.append(issue);
    }
    if (rows == m_issueRows)
        return;
    m_issueRows = rows;
    emit issueRowsChanged();
}
