/*
 * Gives one voice file its own RiffFile, RIFF and data chunks, and output buffer, and passes them
 * to a shared VoiceFileWriter, which keeps the conversion state. Open chains the four start steps
 * and stops at the first failure. Finish closes, releases the buffers, and finalises only a file
 * that closed cleanly. Discard, also run by the destructor, closes the file as it is, so it is
 * never finalised.
 */
#include "voicefile.h"

namespace vx {

// A handle dropped with its file still open leaves it unfinished, with no sizes filled in.
VoiceFile::~VoiceFile() { Discard(); }

bool VoiceFile::SetSourceFormat(const RecorderFileInfo* info, QualityMode mode) {
  return writer_->SetSourceFormat(info, mode);
}

bool VoiceFile::CreateVoiceFile(const std::filesystem::path& path, const RecorderFileInfo* info, QualityMode mode,
                                bool replace) {
  path_ = path;
  return writer_->CreateVoiceFile(path, file_, riffChunk_, dataChunk_, info, mode, replace);
}

bool VoiceFile::OpenStream(QualityMode mode) { return writer_->OpenStream(mode); }

bool VoiceFile::PrepareBuffers() {
  // The writer sizes the output from its staging size, so no PCM is passed. buffersPrepared_ lets
  // ReleaseBuffers call the writer only after a successful prepare.
  buffersPrepared_ = writer_->PrepareBuffers(nullptr, 0, output_, outputBytes_);
  return buffersPrepared_;
}

bool VoiceFile::WritePcmBlock(std::uint32_t byteCount, const std::int16_t* pcm, bool final) {
  return writer_->WritePcmBlock(file_, byteCount, pcm, final);
}

bool VoiceFile::CommitSizes(bool toDisk) { return writer_->CommitSizes(file_, riffChunk_, dataChunk_, toDisk); }

bool VoiceFile::CloseVoiceFile() { return writer_->CloseVoiceFile(file_, dataChunk_, riffChunk_); }

void VoiceFile::ReleaseBuffers() {
  if (buffersPrepared_) writer_->ReleaseBuffers();
  buffersPrepared_ = false;
  output_.reset();
  outputBytes_ = 0;
}

bool VoiceFile::FinalizeVoiceFile(bool setRecorderValue) {
  return VoiceFileWriter::FinalizeVoiceFile(path_, setRecorderValue);
}

bool VoiceFile::Open(const std::filesystem::path& path, const RecorderFileInfo* info, QualityMode mode,
                     bool replace) {
  // Each step runs only when the one before succeeded; failedStep_ names the first step that
  // failed.
  failedStep_ = Step::None;
  if (!SetSourceFormat(info, mode)) {
    failedStep_ = Step::SetSourceFormat;
  } else if (!CreateVoiceFile(path, info, mode, replace)) {
    failedStep_ = Step::CreateVoiceFile;
  } else if (!OpenStream(mode)) {
    failedStep_ = Step::OpenStream;
  } else if (!PrepareBuffers()) {
    failedStep_ = Step::PrepareBuffers;
  }
  return failedStep_ == Step::None;
}

bool VoiceFile::Finish(bool setRecorderValue) {
  const bool closed = CloseVoiceFile();
  // Buffers are released whether or not the close succeeded.
  ReleaseBuffers();
  // A file whose data did not all reach the disk is never finalised: it keeps
  // the marks of an unfinished file.
  return closed && FinalizeVoiceFile(setRecorderValue);
}

void VoiceFile::Discard() {
  // After Finish the file is already closed, so Discard then only releases the buffers.
  if (file_.IsOpen()) {
    file_.Discard();
    // The file is closed now, so this only ends the conversion stream.
    writer_->CloseVoiceFile(file_, dataChunk_, riffChunk_);
  }
  ReleaseBuffers();
}

}  // namespace vx
