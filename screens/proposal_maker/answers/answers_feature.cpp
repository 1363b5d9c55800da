#include "screens/proposal_maker/answers/answers_feature.h"
#include "screens/proposal_maker/maker_constants.h"

QWidget* NullAnswers::tab_page() {
    // Made on the first call; the tab widget owns it from then on.
    if (!_page) {
        _page = new QWidget;
    }
    return _page;
}
