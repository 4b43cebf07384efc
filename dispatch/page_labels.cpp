#include "dispatch/page_labels.h"

#include <string>

namespace tessaro {

void PageLabelChanged(Core& core, int page, std::string_view text) {
    if (page < 1 || page > kPageCount) return;
    // `text` may be the field itself: store into the record before replacing it.
    core.show.page(page).label.assign(text, kLabelLimit);
    core.page_label_fields[page - 1] = std::string(text);
}

void ShowPageLabels(Core& core) {
    for (int page = 1; page <= kPageCount; ++page) {
        std::string label = core.show.page(page).label.str();
        if (core.page_label_fields[page - 1] != label) PageLabelChanged(core, page, label);
    }
    core.notices.notify(Changed::PageLabels);
}

}  // namespace tessaro
