// The callbacks a client of the IL event handler owns, each recording what it is called with.
#pragma once

#include "ArpNdIlEventHandler.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zel::arp::test {

// Supplies the IL event handler with callback objects bound to this recorder, and stores the
// arguments of each call in a vector per kind, in call order. Apart from the deletion and abort
// callbacks, which only record, each then runs the test's own hook. Because the callbacks are
// built with this object's address, it must stay alive and in place while a handler may still call
// them.
class HandlerCallbacks {
public:
    using H = CArpNdIlEventHandler;
    using HandleVec = H::HandleVec;

    struct Status {
        std::uint32_t id;
        bool ok;
        friend bool operator==(const Status&, const Status&) = default;
    };
    struct Config {
        std::uint32_t id;
        HandleVec ilHandles;
        friend bool operator==(const Config&, const Config&) = default;
    };
    struct Start {
        std::uint32_t notifier;
        bool ok;
        HandleVec sizes;
        friend bool operator==(const Start&, const Start&) = default;
    };
    // It has no equality operator, unlike the records above, so tests compare it field by field.
    struct Result {
        std::uint32_t id;
        bool ok;
        HandleVec streamIndexes;
        H::LearningResultVec streamResults;
        HandleVec ilHandles;
        H::LearningResultVec ifResults;
    };
    struct State {
        HandleList streamIndexes;
        LearningStateList streamStates;
        MacAddressList streamMacs;
        HandleList ilHandles;
        LearningStateList ifStates;
        MacAddressList ifMacs;
    };

    H::ConfigInterfacesCallback config{this, &HandlerCallbacks::OnConfig};
    H::StatusCallback status{this, &HandlerCallbacks::OnStatus};
    H::NotifierStartCallback start{this, &HandlerCallbacks::OnStart};
    H::LearningResultCallback result{this, &HandlerCallbacks::OnResult};
    H::StateCallback state{this, &HandlerCallbacks::OnState};
    H::HandleListCallback deleteInterfaces{this, &HandlerCallbacks::OnDeleteInterfaces};
    H::HandleListCallback deleteStreamBlocks{this, &HandlerCallbacks::OnDeleteStreamBlocks};
    H::AbortCallback abort{this, &HandlerCallbacks::OnAbort};

    std::vector<Config> configs;
    std::vector<Status> statuses;
    std::vector<Start> starts;
    std::vector<Result> results;
    std::vector<State> states;
    std::vector<HandleVec> deletedInterfaces;
    std::vector<HandleVec> deletedStreamBlocks;
    // Aborts carry no arguments, so a count is enough.
    int aborts = 0;
    // Run inside a callback, after it recorded its call (a client calling back into the handler).
    std::function<void()> then;

private:
    void Then() {
        // Calling an empty std::function would throw, hence the check. The hook is not cleared
        // after it runs, so it runs again on the next callback; one that makes the handler call
        // back at once must limit itself or it recurses.
        if (then) then();
    }
    void OnConfig(std::uint32_t id, const HandleVec& ilHandles) {
        // Recording comes before the hook, so if the hook causes a second call, the outer call
        // still stands first in the vector.
        configs.push_back({id, ilHandles});
        Then();
    }
    void OnStatus(std::uint32_t id, bool ok) {
        statuses.push_back({id, ok});
        Then();
    }
    void OnStart(std::uint32_t notifier, bool ok, const HandleVec& sizes, const HandleVec& always) {
        // The last list is expected to be empty on each start; it is checked here and not stored,
        // and a mismatch fails the test without stopping it.
        EXPECT_TRUE(always.empty());
        starts.push_back({notifier, ok, sizes});
        Then();
    }
    void OnResult(std::uint32_t id, bool ok, const HandleVec& streamIndexes, const H::LearningResultVec& streamResults,
                  const HandleVec& ilHandles, const H::LearningResultVec& ifResults) {
        results.push_back({id, ok, streamIndexes, streamResults, ilHandles, ifResults});
        Then();
    }
    void OnState(const HandleList& a, const LearningStateList& b, const MacAddressList& c, const HandleList& d,
                 const LearningStateList& e, const MacAddressList& f) {
        // The arguments fill the fields by position: indexes, states and MACs of the streams
        // first, then the same three for the interfaces.
        states.push_back({a, b, c, d, e, f});
        Then();
    }
    // Deletions do not run the hook, so a test cannot use it to react to them.
    void OnDeleteInterfaces(const HandleVec& handles) { deletedInterfaces.push_back(handles); }
    void OnDeleteStreamBlocks(const HandleVec& handles) { deletedStreamBlocks.push_back(handles); }
    void OnAbort() { ++aborts; }
};

}  // namespace zel::arp::test
