// The oscilloscope's tests run in a working directory of their own: the
// settings databases (opened by the first page saved or loaded), the
// snapshot files and the application log are created there and go with it.

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <memory>

namespace {

class scratch_working_directory : public ::testing::Environment
{
public:
    void SetUp() override
    {
        directory = std::make_unique<QTemporaryDir>();
        ASSERT_TRUE(directory->isValid());
        previous = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(directory->path()));
    }

    void TearDown() override { QDir::setCurrent(previous); }

private:
    std::unique_ptr<QTemporaryDir> directory;
    QString previous;
};

::testing::Environment *const working_directory =
    ::testing::AddGlobalTestEnvironment(new scratch_working_directory);

} // namespace
