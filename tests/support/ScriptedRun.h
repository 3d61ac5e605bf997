// A RunState whose console takes its keys from a scripted port: the set-up
// of every test that drives the dialogue's steps or a whole run in-process.
#pragma once

#include <utility>

#include "dialogue/RunState.h"
#include "support/ScriptedPort.h"

namespace keldran::test {

// `Port` is ScriptedPort or a port derived from it for one test; the
// arguments go to its constructor (the keys, for a ScriptedPort).
template <class Port = ScriptedPort>
struct ScriptedRunOf {
    template <class... Args>
    explicit ScriptedRunOf(Args&&... portArguments) : port(std::forward<Args>(portArguments)...) {
        state.console.port = &port;
    }
    ScriptedRunOf(const ScriptedRunOf&) = delete;
    ScriptedRunOf& operator=(const ScriptedRunOf&) = delete;

    Port port;
    RunState state;
};
using ScriptedRun = ScriptedRunOf<>;

}  // namespace keldran::test
