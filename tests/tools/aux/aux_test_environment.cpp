/*
 * Registers a global test environment during static initialisation, before main() runs.
 */
#include "tests/tools/aux/aux_test_support.h"

namespace {

[[maybe_unused]] const auto *registered = ::testing::AddGlobalTestEnvironment(new aux_test::scratch_working_directory);

} // namespace
