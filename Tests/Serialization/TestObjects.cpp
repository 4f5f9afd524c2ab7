/*
 * Defines the counter of living circles and instantiates the factories for CTestCircle.
 */
#include "TestObjects.h"

#include "Zentu/Runtime/StaticFactory.h"

int TestObjects::CTestCircle::s_alive = 0;

template struct Zentu::Runtime::TStaticFactory<TestObjects::CTestCircle>;
template struct Zentu::Runtime::TStaticFactory<TestObjects::CTestCircle, TestObjects::ITestShape>;
