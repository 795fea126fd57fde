# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CTest after the discovered cases: the slow ones carry both labels
# (gtest_discover_tests passes a property's value as one word only).
if(ZT_E2E_SLOW_TESTS)
  set_tests_properties(${ZT_E2E_SLOW_TESTS} PROPERTIES LABELS "e2e;slow")
endif()
