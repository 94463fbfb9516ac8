// The fixture of the learning command helper's traffic tests: ports with their generators, stream
// blocks, every log line captured (the learning logger down to debug), and the helper's protected
// members in reach.
#pragma once

#include "arp/engine/EngineFixture.h"

#include "init.h"
#include "learning/CLearningCommandHelper.h"
#include "support/ScopedLogCapture.h"

#include <core/CPort.h>
#include <framework/CClock.h>
#include <framework/CCommand.h>
#include <framework/CCommandErrorException.h>
#include <framework/CHandleRegistry.h>
#include <framework/CZelRunTimeError.h>
#include <framework/LogLevel.h>
#include <l2l3/CGenerator.h>
#include <l2l3/CGeneratorConfig.h>
#include <l2l3/CStreamBlock.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <stdexcept>
#include <string>
#include <utility>

namespace zel::arp::test {

using framework::LOG_DEBUG;
using framework::LOG_ERROR;
using framework::LOG_INFO;
using framework::LOG_WARN;

// Names of the two loggers the tests search: the first takes the helper's own lines, the second
// the messages meant for the user.
inline const std::string kDevLog = "content.learning.arp";
inline const std::string kUserLog = "user.command";

// The using-declarations republish protected members as public ones, because a struct's members
// are public by default. Tests call them as Helper::Name without an object. A protected member
// that a new test needs has to be added here first.
struct Helper : CLearningCommandHelper {
    using CLearningCommandHelper::ApplyToIL;
    using CLearningCommandHelper::DeleteStreamBlocks;
    using CLearningCommandHelper::DisableOriginalStrmBlkOnAllPorts;
    using CLearningCommandHelper::GetL2LearningDelayInSecond;
    using CLearningCommandHelper::GetStrmBlkActiveOnAllPort;
    using CLearningCommandHelper::InsertStrmBlkHandleActiveStateMap;
    using CLearningCommandHelper::IsAnalyzerRunningOnPort;
    using CLearningCommandHelper::IsAnalyzerStopOnPort;
    using CLearningCommandHelper::IsGeneratorRunningOnPort;
    using CLearningCommandHelper::IsGeneratorStopOnPort;
    using CLearningCommandHelper::L2LearningDelayInMs;
    using CLearningCommandHelper::RecoverOriginalStrmBlkActiveOnAllPorts;
    using CLearningCommandHelper::SaveActiveStateOfStrmBlkOnAllPorts;
    using CLearningCommandHelper::SetGeneratorConfigToSavedConfig;
    using CLearningCommandHelper::SetStreamBlockConfigToSavedConfig;
    using CLearningCommandHelper::StartGeneratorOnPort;
    using CLearningCommandHelper::StartStreamBlockSet;
    using CLearningCommandHelper::StopGeneratorOnPort;
    using CLearningCommandHelper::UpdateGeneratorConfig;
    using CLearningCommandHelper::WaitForGeneratorToStop;
};

class TrafficFixture : public EngineFixture {
protected:
    // The base set-up comes first. The level is lowered to debug because a test looks for the
    // debug line of ApplyToIL, which a higher threshold would drop.
    void SetUp() override {
        EngineFixture::SetUp();
        RegisterStringResources();
        testsupport::ScopedLogCapture::Factory().SetLevel(kDevLog, framework::LOG_DEBUG);
    }

public:
    // A port with its generator and the generator's configuration, named "<name> (<location>)".
    static core::CPort& MakeTrafficPort(const std::string& name, const std::string& location) {
        // The cast to a reference throws std::bad_cast if the created object is not a port, so a
        // wrong class stops the test here.
        auto& port = dynamic_cast<core::CPort&>(
            *framework::CScriptableCreator::Create(core::CPort::CLASS_ID, &Project(), true, true, 0));
        port.SetName(name);
        port.SetLocation(location);
        return port;
    }
    // Works only for a port that has a generator, since the result is dereferenced unchecked.
    // Ports from MakePort stand for the case without one.
    static l2l3::CGenerator& GeneratorOf(const core::CPort& port) { return *l2l3::CGenerator::OfPort(port); }
    static l2l3::CGeneratorConfig& ConfigOf(const core::CPort& port) {
        return *GeneratorOf(port).GetGeneratorConfig();
    }
    // The parent is usually a port. The active flag is always written, so a block's state does not
    // depend on the model's default.
    static l2l3::CStreamBlock& MakeBlock(framework::CScriptable& parent, const std::string& name, bool active = true) {
        l2l3::CStreamBlock& block = MakeStreamBlock(parent, name);
        block.SetActive(active);
        return block;
    }

    // Objects of the class that are neither deleted nor freed.
    static std::size_t LiveObjectsOf(framework::ClassId classId) {
        std::size_t count = 0;
        // Walks the whole handle registry, so an object counts wherever it hangs in the model.
        // Objects merely marked deleted are left out, which lets a test expect 0 straight after a
        // command was marked.
        framework::CHandleRegistry::Instance().ForEach([&](framework::CScriptable& object) {
            if (!object.IsDeleted() && object.IsTypeOf(classId)) ++count;
        });
        return count;
    }

    static std::uint64_t Now() { return framework::CClock::NowMs(); }

    // Two overloads share the name: without arguments it hands out the sink for clearing, counting
    // and searching, and with three it asks whether a matching line was captured.
    framework::CapturingLogSink& Logged() { return m_log.Sink(); }
    bool Logged(const std::string& logger, int level, const std::string& text) {
        return m_log.Sink().Contains(logger, level, text);
    }

private:
    // Lives as long as the fixture and is not emptied between the rounds of a loop, so tests that
    // compare exact lines or counts clear the sink first.
    testsupport::ScopedLogCapture m_log;
};

// Every run of one command class fails with a command error, after the host's own hook has run.
class ScopedCommandFailure {
public:
    // The hook captures this, so the object must stay at one address while it is installed; hence
    // no copying. The previous hook is called first and may be empty, which is why it is tested.
    // Commands of other classes pass through unharmed.
    ScopedCommandFailure(framework::ClassId commandClass, std::string text)
        : m_class(commandClass), m_text(std::move(text)),
          m_previous(framework::CCommand::SetBeforeRunHook([this](framework::CCommand& command) {
              if (m_previous) m_previous(command);
              if (command.IsTypeOf(m_class)) throw framework::CCommandErrorException(m_text);
          })) {}
    // Puts the earlier hook back. Nested instances must therefore end in reverse order, as local
    // variables do.
    ~ScopedCommandFailure() { framework::CCommand::SetBeforeRunHook(m_previous); }
    ScopedCommandFailure(const ScopedCommandFailure&) = delete;
    ScopedCommandFailure& operator=(const ScopedCommandFailure&) = delete;

private:
    framework::ClassId m_class;
    std::string m_text;
    // Declared last so that the class and the text are already initialised when the constructor
    // installs the hook that reads them.
    framework::CCommand::BeforeRunHook m_previous;
};

// Refuses every change of one property of one object while it lives.
class Refuser {
public:
    // Keeps a reference, so the object must outlive the refuser. Declaring the refuser after the
    // object in the same scope is enough.
    Refuser(framework::CScriptable& object, framework::PropId id) : m_object(object), m_id(id) {
        m_object.RegisterPropertyChangeDelegate(m_id, Delegate());
    }
    ~Refuser() { m_object.UnregisterPropertyChangeDelegate(m_id, Delegate()); }
    Refuser(const Refuser&) = delete;
    Refuser& operator=(const Refuser&) = delete;

private:
    // Registration and removal each build their own delegate; they match because object and method
    // are the same.
    framework::CScriptable::PropertyChangeDelegate Delegate() {
        return framework::CScriptable::PropertyChangeDelegate(fastdelegate::MakeDelegate(this, &Refuser::OnChange));
    }
    // Refusing means throwing from the change notification; the text ends up in the message the
    // helper raises.
    void OnChange(framework::CScriptable*, framework::PropId) { throw std::runtime_error("change refused"); }

    framework::CScriptable& m_object;
    framework::PropId m_id;
};

// Expects the call to raise CZelRunTimeError with exactly the text.
template <typename Call>
void ExpectRunTimeError(Call&& call, const std::string& text) {
    try {
        call();
        ADD_FAILURE() << "nothing raised; expected: " << text;
    } catch (const framework::CZelRunTimeError& error) {
        EXPECT_EQ(error.what(), text);
        EXPECT_TRUE(error.IsForUser());
    }
}

}  // namespace zel::arp::test
