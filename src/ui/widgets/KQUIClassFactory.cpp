#include "ui/widgets/KQUIClassFactory.h"

#include "ui/component/KQContainer.h"
#include "ui/component/KQRootContainer.h"
#include "ui/text/KQEditTextComponent.h"
#include "ui/text/KQHTML.h"
#include "ui/text/KQTextComponent.h"
#include "ui/widgets/BarrelList.h"
#include "ui/widgets/Console.h"
#include "ui/widgets/KQButton.h"
#include "ui/widgets/KQButtonList.h"
#include "ui/widgets/KQImageComponent.h"
#include "ui/widgets/TextInputCircle.h"
#include "ui/widgets/VokBoxes.h"
#include "ui/widgets/VokButtons.h"
#include "ui/widgets/VokImage3.h"
#include "ui/widgets/VokImageWidgets.h"
#include "ui/widgets/VokSaveList.h"
#include "ui/widgets/VokShellWidgets.h"

KQComponent* KQCreateFrameworkComponent(std::uint32_t classId) {
    switch (classId) {
        case kUIClass_Component: return new KQComponent();
        case kUIClass_Container: return new KQContainer();
        case kUIClass_RootContainer: return new KQRootContainer();
        case KQButton::kUIClassID: return new KQButton();
        case KQButtonList::kUIClassID: return new KQButtonList();
        case KQImageComponent::kUIClassID: return new KQImageComponent();
        case KQTextComponent::kUIClassID: return new KQTextComponent();
        case KQEditTextComponent::kUIClassID: return new KQEditTextComponent();
        case KQHTML::kUIClassID: return new KQHTML();
        case VokMapShots::kUIClassID: return new VokMapShots();
        case VokUILines::kUIClassID: return new VokUILines();
        case VokButtonFull::kUIClassID: return new VokButtonFull();
        case VokButton3::kUIClassID: return new VokButton3();
        case VokUpDownBtn::kUIClassID: return new VokUpDownBtn();
        case VokBox::kUIClassID: return new VokBox();
        case VokBox2::kUIClassID: return new VokBox2();
        case VokPDAShellBG::kUIClassID: return new VokPDAShellBG();
        case VokSaveList::kUIClassID: return new VokSaveList();
        case VokImage3::kUIClassID: return new VokImage3();
        case VokCommandBox::kUIClassID: return new VokCommandBox();
        case VokInfoList::kUIClassID: return new VokInfoList();
        case VokRectFade::kUIClassID: return new VokRectFade();
        case OptionsList::kUIClassID: return new OptionsList();
        case TextInputCircle::kUIClassID: return new TextInputCircle();
        case RectBox::kUIClassID: return new RectBox();
        case Console::kUIClassID: return new Console();
        case BarrelList::kUIClassID: return new BarrelList();
        default: return nullptr;
    }
}

KQFrameworkComponentFactory& KQFrameworkComponentFactory::Instance() {
    static KQFrameworkComponentFactory factory;
    return factory;
}

void KQFrameworkComponentFactory::Install() {
    if (!IKQComponentFactory::Get()) IKQComponentFactory::Set(&Instance());
}

void KQFrameworkComponentFactory::Uninstall() { IKQComponentFactory::Vacate(&Instance()); }
