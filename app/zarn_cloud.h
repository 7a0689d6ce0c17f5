// Cloud keys and the bulk cloud backup and restore.
//
// A file written under "sandbox://" or "cloud://" gets a copy in the cloud store under a key
// derived from its name by a conversion table of (file-name prefix, key prefix) pairs; the
// default table has one pair, "sandbox://" => "/", so "sandbox://settings.txt" has the key
// "/settings.txt". The application's engine link answers the engine's FilenameToCloudKey with
// CloudKeyOfFilename.
//
// On top of it: a backup of folders into the cloud store and a restore from it, each run one
// step per update by a CloudStepProcessor child of the application, and the two single-folder
// movers. Nothing in the program starts them.
#pragma once

#include <functional>
#include <vector>

#include "app/zarn_cpu.h"
#include "engine/zarn_string.h"

// Replaces the table: entries separated by ';', each "file prefix=>key prefix" (an entry
// without "=>" gives the whole entry on both sides), up to the first empty entry. A null or
// empty spec installs the default table.
void SetCloudConversions(String spec);
// The cloud key of a file name: the application's storage location of the name, '\' turned
// into '/', every matching pair's prefix swapped in table order (case ignored), then cleaned
// (spaces trimmed, doubled separators collapsed).
String CloudKeyOfFilename(String const& name);
// The file name of a cloud key: '\' turned into '/', then every pair whose key prefix begins
// it swapped back in table order.
String FilenameOfCloudKey(String const& key);

// A list of text steps run one per update; the step function gets the processor and the step.
// It kills itself after the last step.
class CloudStepProcessor : public CPU
{
public:
    using StepFunction = std::function<void(CloudStepProcessor&, String const&)>;

    explicit CloudStepProcessor(StepFunction step);
    void Update() override;

    String mCaption = String("MOVING DATA...");
    std::vector<String> mSteps;
    size_t mNext = 0;
    StepFunction mStep;
};

// The backup step function (steps "<GO>folder;folder", "-record", or a file).
void CloudBackupStep(CloudStepProcessor& processor, String const& step);
// The restore step function (steps "<GO>" or a cloud record name).
void CloudRestoreStep(CloudStepProcessor& processor, String const& step, bool wipe);

// Backs the folders (separated by ';') up into the cloud store; the processor runs as a child
// of the application when there is one.
CloudStepProcessor* BackupToCloud(String folders);
// Writes every cloud record back into its file; with wipe, "sandbox://" and "cloud://" are
// emptied first.
CloudStepProcessor* RestoreFromCloud(bool wipe);

// Queues each file of a folder for the cloud store under its name inside the folder.
class MoveFolderToCloud
{
public:
    explicit MoveFolderToCloud(String folder) : mFolder(folder) {}
    void Process(String file);
    String mFolder;
    bool mFailed = false;
};

// Writes a cloud record into the folder under its key.
class MoveCloudToFolder
{
public:
    explicit MoveCloudToFolder(String folder) : mFolder(folder) {}
    void Process(String key);
    String mFolder;
    bool mFailed = false;
};
