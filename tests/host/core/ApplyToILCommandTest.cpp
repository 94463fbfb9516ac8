// The apply of the configuration to the IL: handlers per class with the context on their object, states
// committed only by an apply that succeeded, removed objects readable until the apply ends, and the apply
// that runs before commands that ask for it.
#include <core/ApplyObjectHandler.h>
#include <core/ApplyToILHandlerRegistry.h>
#include <core/AttributeRequireApplyToIL.h>
#include <core/CApplyToILCommand.h>
#include <framework/CHandleRegistry.h>
#include <framework/CMetaClass.h>
#include <framework/CSafePoint.h>
#include <framework/CScriptableCreator.h>
#include <framework/CZelRunTimeError.h>
#include <framework/MetaClassInfo.h>

#include "support/ProjectBuilder.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zel::core {
namespace {

using framework::CScriptable;

// An apply handler whose work is a function, registered for its life.
class ScopedHandler {
public:
    // The delegate keeps this, and the registry is given the address of m_handler, so an object
    // must stay where it was built: the tests hold it as a local or behind a unique_ptr. postApply
    // chooses which of the two phases the handler joins.
    ScopedHandler(const std::string& name, framework::ClassId classId, std::function<void(ApplyContext&)> work,
                  bool postApply = false)
        : m_work(std::move(work)),
          m_handler(name, "Test", classId, fastdelegate::MakeDelegate(this, &ScopedHandler::Run), false) {
        auto& registry = ApplyToILHandlerRegistry::Instance();
        postApply ? registry.RegisterPostApplyObjectHandler(&m_handler)
                  : registry.RegisterOnApplyObjectHandler(&m_handler);
    }
    ApplyObjectHandler& Handler() { return m_handler; }

private:
    void Run(ApplyContext& context) { m_work(context); }

    // Declared before m_handler, so it is built first and destroyed last, and the handler never
    // exists without the work it calls.
    std::function<void(ApplyContext&)> m_work;
    ApplyObjectHandler m_handler;
};

// Runs one apply as a command created by its class id. An exception from a handler passes through
// Execute to the caller, which the failing case relies on.
void RunApply() {
    framework::CScriptableHolder<> command = framework::CScriptableCreator::CreateOwned(CApplyToILCommand::CLASS_ID);
    static_cast<framework::CCommand*>(command.Get())->Execute(false);
}

// The test framework builds a new fixture for each test, so the builder and the list of calls
// start afresh every time.
class ApplyTest : public ::testing::Test {
protected:
    testsupport::ProjectBuilder m_builder;
    std::vector<std::string> m_calls;
};

TEST_F(ApplyTest, HandlersRunPerObjectOfTheirClassThenPostApplyHandlers) {
    CPort& first = m_builder.AddPort("//1/1/1");
    CPort& second = m_builder.AddPort("//1/1/2");
    // The returned handler outlives this call, so it copies the pointer who, which points to a
    // string literal, and reaches m_calls through the fixture.
    const auto record = [this](const char* who) {
        return [this, who](ApplyContext& context) {
            m_calls.push_back(who + std::string(" ") + context.GetCurrentObject()->GetName());
        };
    };
    // Registered first but expected last: the phase decides, not the order of registration.
    ScopedHandler post("Post", framework::CProject::CLASS_ID, record("post"), true);
    ScopedHandler onProject("Db", framework::CProject::CLASS_ID, record("db"));
    // Called once for each port, with that port as the context's current object, so two ports give
    // two entries.
    ScopedHandler onPort("PortCfg", CPort::CLASS_ID, record("port"));
    RunApply();
    const std::string project = m_builder.Project().GetName();
    EXPECT_EQ(m_calls, (std::vector<std::string>{"db " + project, "port " + first.GetName(), "port " + second.GetName(),
                                                 "post " + project}));
}

TEST_F(ApplyTest, ASuccessfulApplyLeavesEveryObjectUnchangedSinceTheApply) {
    CPort& port = m_builder.AddPort("//1/1/1");
    EXPECT_EQ(port.GetObjectState(), CScriptable::STATE_NEW);
    RunApply();
    // No handler is registered by this test; an apply that ends without an error is enough to turn
    // a new object clean.
    EXPECT_EQ(port.GetObjectState(), CScriptable::STATE_CLEAN);
    port.SetOnline(false);
    EXPECT_EQ(port.GetObjectState(), CScriptable::STATE_MODIFIED);
    RunApply();
    EXPECT_EQ(port.GetObjectState(), CScriptable::STATE_CLEAN);
}

TEST_F(ApplyTest, AFailingHandlerCommitsNothingAndItsErrorPasses) {
    CPort& port = m_builder.AddPort("//1/1/1");
    ScopedHandler failing("Failing", framework::CProject::CLASS_ID,
                          [](ApplyContext&) { throw framework::CZelRunTimeError("IL refused"); });
    EXPECT_THROW(RunApply(), framework::CZelRunTimeError);
    // The handler that failed belongs to the project, yet the port stays new as well: states are
    // committed for the whole apply or not at all.
    EXPECT_EQ(port.GetObjectState(), CScriptable::STATE_NEW);
}

TEST_F(ApplyTest, RemovedObjectsStayReadableThroughTheApplyAndGoAfterIt) {
    CPort& port = m_builder.AddPort("//1/1/7");
    // This apply makes the port part of the applied configuration, so that the next one has a
    // removal to report.
    RunApply();
    // Handle and name are copied now, because the reference to the port must not be used once the
    // second apply has ended.
    const framework::StcHandle handle = port.GetObjectHandle();
    const std::string name = port.GetName();
    port.MarkDelete();
    std::vector<std::string> removedNames;
    ScopedHandler db("Db", framework::CProject::CLASS_ID, [&](ApplyContext& context) {
        framework::ScriptableVec removed;
        // The project lists its removed objects of the given class, and their names are read
        // inside the handler, while the objects still exist.
        context.GetCurrentObject()->GetRemovedObjects(removed, CPort::CLASS_ID);
        for (CScriptable* object : removed) removedNames.push_back(object->GetName());
    });
    RunApply();
    EXPECT_EQ(removedNames, std::vector<std::string>{name});
    EXPECT_EQ(framework::CHandleRegistry::Instance().Find(handle), nullptr);
    removedNames.clear();
    // A further apply must find nothing: the removal was reported once and dropped when that apply
    // succeeded.
    RunApply();
    EXPECT_TRUE(removedNames.empty());
}

TEST_F(ApplyTest, AHandlerRemovedDuringTheApplyIsNotCalled) {
    // Declared ahead of the first handler so that its lambda can refer to it, but filled only
    // afterwards, which keeps the registration order first, then second.
    std::unique_ptr<ScopedHandler> second;
    ScopedHandler first("First", framework::CProject::CLASS_ID, [&](ApplyContext&) {
        m_calls.push_back("first");
        // Destroys the second handler while the apply is under way, so the apply must notice that
        // it is gone before its turn comes.
        second.reset();
    });
    second = std::make_unique<ScopedHandler>("Second", framework::CProject::CLASS_ID,
                                             [&](ApplyContext&) { m_calls.push_back("second"); });
    RunApply();
    EXPECT_EQ(m_calls, std::vector<std::string>{"first"});
}

// A command class that asks, or not, for an applied configuration before its run.
class ApplyingCommand : public framework::CCommand {
public:
    explicit ApplyingCommand(const framework::CMetaClass& metaClass, std::vector<std::string>& calls)
        : m_metaClass(metaClass), m_calls(calls) {}
    // The class description belongs to the instance, so this one C++ class can appear as a command
    // that requires an apply and as one that does not.
    const framework::CMetaClass& GetMetaClass() const override { return m_metaClass; }

protected:
    void DoRun() override { m_calls.push_back("run"); }

private:
    // Held by reference, so the description and the list of calls must outlive the command.
    const framework::CMetaClass& m_metaClass;
    std::vector<std::string>& m_calls;
};

// Builds a command class at run time, derived from CCommand, with the apply attribute set as
// asked. The member order matters: the archetype is constructed from the meta class and so must be
// declared after it.
class CommandMetaClass {
public:
    CommandMetaClass(framework::ClassId id, bool requireApply)
        : m_attribute(requireApply),
          m_metaClass(Info(id), &framework::CCommand::GetMetaClassStatic(), nullptr, nullptr),
          m_archetype(m_metaClass) {
        m_metaClass.AddAttribute(m_attribute);
        // The base command's archetype data is merged in before the store is handed to the new
        // class, so the class starts with what every command has.
        m_archetype.Merge(*framework::CCommand::GetMetaClassStatic().GetArchetypeDataStore());
        m_metaClass.SetArchetypeDataStore(m_archetype);
    }
    const framework::CMetaClass& Get() const { return m_metaClass; }

private:
    // Static because it runs in the initializer list, before the members exist. The id goes into
    // the name so that the two classes differ in both.
    static framework::MetaClassInfo Info(framework::ClassId id) {
        framework::MetaClassInfo info;
        info.id = id;
        info.name = "ApplyingCommand" + std::to_string(id);
        return info;
    }
    AttributeRequireApplyToIL m_attribute;
    framework::CMetaClass m_metaClass;
    framework::ArchetypeDataStore m_archetype;
};

TEST_F(ApplyTest, CommandsThatRequireAnApplyGetOneBeforeTheirRun) {
    ScopedHandler db("Db", framework::CProject::CLASS_ID, [this](ApplyContext&) { m_calls.push_back("apply"); });
    for (const bool required : {true, false}) {
        m_calls.clear();
        const CommandMetaClass metaClass(required ? 0x0A001000 : 0x0A002000, required);
        auto* command = new ApplyingCommand(metaClass.Get(), m_calls);
        command->Execute(false);
        // MarkDelete alone does not free the command. The collection that follows does so within
        // this round, while metaClass, to which the command holds a reference, is still alive.
        command->MarkDelete();
        framework::CSafePoint::Collect();
        const std::vector<std::string> expected =
            required ? std::vector<std::string>{"apply", "run"} : std::vector<std::string>{"run"};
        EXPECT_EQ(m_calls, expected);
    }
}

}  // namespace
}  // namespace zel::core
