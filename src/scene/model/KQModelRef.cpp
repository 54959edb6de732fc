/*
 * Gives the held model back to the model source before storing another.
 */
#include "scene/model/KQModelRef.h"

#include "render/IKQModel.h"
#include "scene/model/KQModel.h"

void KQModelRef::Reset(KQModel* model) {
    if (model == mModel) return;
    if (mModel) IKQModelSource::Release(mModel);
    mModel = model;
}
