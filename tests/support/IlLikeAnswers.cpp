/*
 * Registers a handler with the peer for each request name, decoding with the chassis's wire reader
 * where the answer depends on the request and encoding with its writer. Handlers build their
 * answers through Rewrite. They run after AnswerLikeTheIl has returned, so they hold the caller's
 * counter by reference and the names by value.
 */
#include "support/IlLikeAnswers.h"

#include <ilwire/LearningReplyWriter.h>
#include <ilwire/LearningRequestReader.h>

#include <vector>

namespace zel::testsupport {
namespace {

namespace wire = chassis::il::wire;

// A chassis writer starts the message afresh: the answer keeps its request's sequence number.
template <typename Write>
void Rewrite(wynrpc::Message& answer, Write write) {
    const std::uint32_t seqNo = answer.get_header().get_seq_no();
    write(answer);
    answer.get_header().set_seq_no(seqNo);
}

}  // namespace

void AnswerLikeTheIl(ScriptedRpcPeer& peer, std::uint32_t& nextIlHandle) {
    peer.Answer("learning_1.ConfigInterfaces", [&nextIlHandle](const wynrpc::Message& request, wynrpc::Message& answer) {
        std::vector<std::uint32_t> ilHandles(wire::ReadConfigInterfacesRequest(request).size());
        // With the counter at 5, two interfaces get 5 and 6, and the next request starts at 7.
        for (std::uint32_t& ilHandle : ilHandles) ilHandle = nextIlHandle++;
        Rewrite(answer, [&](wynrpc::Message& m) {
            wire::WriteIlHandleListResponse(m, "learning_1.ConfigInterfaces", ilHandles);
        });
    });
    for (const char* name : {"learning_1.DeleteInterfaces", "learning_1.UpdateInterfaces",
                             "learning_1.RequestStateNotification", "learning_1.SetLearningParams"}) {
        peer.Answer(name, [name](const wynrpc::Message&, wynrpc::Message& answer) {
            Rewrite(answer, [name](wynrpc::Message& m) { wire::WriteEmptyResponse(m, name); });
        });
    }
}

}  // namespace zel::testsupport
