#pragma once
// Every text the recording engine shows the user, in one place. Texts that carry a cause
// are followed by ": " and the cause's own words.
#include <cstdint>
#include <string>

namespace ondalume::recording_messages {

// Recorder
inline constexpr char kStreamNotHttp[] = "O stream precisa usar um endereco http ou https.";
inline constexpr char kRecorderBusy[] = "O gravador esta ocupado.";
inline constexpr char kAlreadyRecording[] = "Ja existe uma gravacao em andamento.";
inline constexpr char kNoFreeRecordingName[] = "Nao foi possivel escolher um nome para a gravacao.";
inline constexpr char kRecorderStartFailed[] = "Nao foi possivel iniciar o gravador FFmpeg em ";
inline constexpr char kFinishFailed[] = "Falha ao finalizar o arquivo MP3";
inline std::string not_enough_disk(std::uint64_t free_megabytes) {
  return "Pouco espaco livre na pasta de gravacoes (" + std::to_string(free_megabytes) +
         " MB). Libere pelo menos 100 MB para gravar.";
}

// A recording that ended without being asked ("recording-ended")
inline std::string ended_by_itself(const std::string& radio, bool file_removed,
                                   const std::string& cause) {
  return "A gravacao de " + radio +
         (file_removed ? " parou sem gravar nenhum audio: " : " parou: ") + cause;
}
inline std::string ended_for_disk(const std::string& radio) {
  return "A gravacao de " + radio +
         " foi finalizada porque restam menos de 20 MB livres na pasta de gravacoes.";
}
inline std::string ffmpeg_exit_code(int code) {
  return "o FFmpeg terminou com o codigo " + std::to_string(code);
}
inline std::string ffmpeg_signal(int signal_number) {
  return "o FFmpeg foi encerrado pelo sinal " + std::to_string(signal_number);
}

// Which files a page may delete or cut
inline constexpr char kNotInRecordingsFolder[] =
    "A gravacao selecionada nao esta em uma pasta de gravacoes do Ondalume.";

// Recordings library
inline constexpr char kNoDownloadsFolder[] = "Nao foi possivel localizar a pasta Downloads.";
inline constexpr char kCreateFolderFailed[] = "Nao foi possivel criar a pasta de gravacoes";
inline constexpr char kReadFolderFailed[] = "Nao foi possivel ler a pasta de gravacoes";
inline constexpr char kNotAnMp3ToDelete[] =
    "A grava\u00e7\u00e3o selecionada n\u00e3o \u00e9 um arquivo MP3 v\u00e1lido.";
inline constexpr char kDeleteFailed[] = "N\u00e3o foi poss\u00edvel excluir a grava\u00e7\u00e3o";
inline constexpr char kOpenFolderFailed[] = "Nao foi possivel abrir a pasta";

// Trimmer
inline constexpr char kInvalidRange[] = "Escolha um inicio e fim validos para o corte.";
inline constexpr char kNotAnMp3ToTrim[] = "A gravacao selecionada nao e um arquivo MP3 valido.";
inline constexpr char kNoSourceFolder[] = "Nao foi possivel localizar a pasta da gravacao.";
inline constexpr char kInvalidStem[] = "O nome da gravacao e invalido.";
inline constexpr char kNoFreeEditedName[] =
    "Nao foi possivel escolher um nome para a gravacao editada.";
inline constexpr char kEditorStartFailed[] = "Nao foi possivel iniciar o editor de audio em ";
inline constexpr char kSaveSectionFailed[] = "Nao foi possivel salvar o trecho editado";
inline constexpr char kEditorMadeNoFile[] = "O editor terminou sem criar o novo arquivo MP3.";

}  // namespace ondalume::recording_messages
