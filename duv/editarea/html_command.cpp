// CTRL-H: the HTML page of the area as it is in memory, unsaved changes included.
#include "duv/editarea/commands.h"
#include "common/settings.h"
#include "duv/lists/html_listing.h"
#include "duv/state.h"

void CreateHtmlPage(EditAreaState& s) {
  CreateHtmlListing(s.list, s.area, s.layout, g_settings, g_state.startDir);
}
