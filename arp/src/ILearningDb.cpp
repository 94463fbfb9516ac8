/*
 * Keeps one process-wide pointer to the installed database and answers with a static empty
 * database for as long as that pointer is null.
 */
#include "ILearningDb.h"

namespace zel::arp {
namespace {

ILearningDb*& Installed() {
    static ILearningDb* installed = nullptr;
    return installed;
}

}  // namespace

ILearningDb& ILearningDb::Current() {
    static ILearningDb empty;
    ILearningDb* installed = Installed();
    return installed ? *installed : empty;
}

void ILearningDb::Install(ILearningDb* database) { Installed() = database; }

}  // namespace zel::arp
