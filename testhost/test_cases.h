// The groups of cases, one per file, in the order the runner takes them.
#pragma once

#include <span>

#include "harness.h"

namespace testhost {

std::span<const TestCase> FilterRecordCases();
std::span<const TestCase> CallingConventionCases();
std::span<const TestCase> LifecycleCases();
std::span<const TestCase> RenderCases();
std::span<const TestCase> SaveDecisionCases();
std::span<const TestCase> ProjectDataCases();
std::span<const TestCase> TitleCases();
std::span<const TestCase> MessageCases();
std::span<const TestCase> UnsafeInputCases();

}  // namespace testhost
