// What the tests of the application's interface types share: the headers of every family and the
// names under test, brought in by `using namespace interface_types_testing;`.
#pragma once

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "src/app/commands/explorer/restore_result.hpp"
#include "src/app/commands/feedback/feedback_input.hpp"
#include "src/app/commands/internal/app_error.hpp"
#include "src/app/core/event.hpp"
#include "src/app/state/session/interface_types.hpp"
#include "src/app/state/snapshot.hpp"
#include "src/app/state/workspace/interface_types.hpp"
#include "src/engine_client/catalogue/interface_types.hpp"
#include "src/testing/json_forms.hpp"
#include "tavum_json/catalogue.hpp"
#include "tavum_json/json.hpp"

namespace tavum::app::interface_types_testing {

using namespace state::advanced_settings;  // NOLINT(google-build-using-namespace): the types under test
using namespace state::design_profiles;    // NOLINT(google-build-using-namespace)
using namespace state::display_settings;   // NOLINT(google-build-using-namespace)
using namespace state::engine_profiles;    // NOLINT(google-build-using-namespace)
using namespace state::explorer;           // NOLINT(google-build-using-namespace)
using namespace state::file;               // NOLINT(google-build-using-namespace)
using namespace state::layout_prefs;       // NOLINT(google-build-using-namespace)
using namespace commands::feedback;        // NOLINT(google-build-using-namespace)
using commands::explorer::RestoreWorkingFolderResult;
using tavum::testing::form;
using tavum::testing::reads;
using tavum::testing::refusal;
using tavum::testing::value_refusal;
using util::time::UnixTime;

}  // namespace tavum::app::interface_types_testing
