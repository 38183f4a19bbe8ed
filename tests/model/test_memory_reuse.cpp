#include "model/memory_reuse.h"

#include <QtTest>

#include <cstdlib>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

class TestMemoryReuse : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A save allocates a few MiB in blocks of about 64 KiB and frees them at its end; what
    // it freed must still be there for the next file rather than handed back to the system.
    void freed_memory_stays_for_the_next_file() {
#if !defined(__GLIBC__) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        QSKIP("only glibc's own allocator keeps or hands back freed memory this way");
#else
        keep_freed_memory_for_reuse();
        std::vector<void*> blocks;
        blocks.reserve(48);
        for (int i = 0; i < 48; ++i)
            blocks.push_back(std::malloc(64 * 1024));
        const size_t held = mallinfo2().arena;
        for (void* block : blocks)
            std::free(block);
        const size_t kept = mallinfo2().arena;
        QVERIFY2(kept == held, qPrintable(QString("%1 of %2 bytes kept").arg(kept).arg(held)));
#endif
    }
};

QTEST_GUILESS_MAIN(TestMemoryReuse)
#include "test_memory_reuse.moc"
