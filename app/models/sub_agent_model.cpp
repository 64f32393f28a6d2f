#include "models/sub_agent_model.h"

#include "core/loc.h"

QString SubAgentModel::name() const { return Loc::isArabic() ? nameArabic : Loc::text(storedName); }

QString SubAgentModel::description() const
{
    return Loc::isArabic() ? descriptionArabic : Loc::text(storedDescription);
}
