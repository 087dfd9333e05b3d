#include "portowner.h"

namespace Board {

bool PortOwner::claim(const QString &who)
{
    if (!m_owner.isEmpty() && m_owner != who)
        return false;
    if (m_owner != who) {
        m_owner = who;
        emit ownerChanged();
    }
    return true;
}

void PortOwner::release(const QString &who)
{
    if (m_owner != who || m_owner.isEmpty())
        return;
    m_owner.clear();
    emit ownerChanged();
}

} // namespace Board
