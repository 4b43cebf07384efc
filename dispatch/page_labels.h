#pragma once
// The page options tab's 16 label fields (txt_page_label_01..16). Each change stores the
// field's text, at most 30 characters, into its page's label; "Active page" and the
// current-page field wait for the next SetPage.

#include <string_view>

#include "model/core.h"

namespace tessaro {

// The operator (or a fill) changed field `page` (1..16) to `text`.
void PageLabelChanged(Core& core, int page, std::string_view text);

// Fills every field from its page's label, as after loading a show; a field whose text
// changes runs its change handler like the operator's own edit.
void ShowPageLabels(Core& core);

}  // namespace tessaro
