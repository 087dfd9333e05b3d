#include "livefirmware.h"

namespace LiveFirmware {

quint16 channelMask(const RobotModels::RobotModel &model)
{
    quint16 mask = 0;
    for (const RobotModels::Joint &joint : model.joints) {
        if (joint.channel >= 0 && joint.channel < 16)
            mask |= static_cast<quint16>(1u << joint.channel);
    }
    return mask;
}

QString generate(const RobotModels::RobotModel &model)
{
    Q_UNUSED(model);
    return {};
}

} // namespace LiveFirmware
