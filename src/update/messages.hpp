#pragma once
// Every text the updater reports, in one place. These are causes for the shells' logs; the
// update dialog shows its own fixed failure texts.
#include <cstdint>
#include <string>

namespace ondalume::update::messages {

// Signature verification
inline constexpr const char* kBadPublicKey = "Chave publica de atualizacao invalida";
inline constexpr const char* kMalformedSignature = "Assinatura do pacote de atualizacao malformada";
inline constexpr const char* kUnknownAlgorithm =
    "Assinatura do pacote de atualizacao com algoritmo desconhecido";
inline constexpr const char* kWrongKey = "O pacote de atualizacao foi assinado com outra chave";
inline constexpr const char* kBadControlInComment =
    "O comentario confiavel da assinatura contem caracteres de controle";
inline constexpr const char* kPackageSignatureMismatch =
    "A assinatura nao confere com o pacote de atualizacao";
inline constexpr const char* kCommentSignatureMismatch =
    "A assinatura nao confere com o comentario confiavel";
inline constexpr const char* kCryptoUnavailable = "Biblioteca de criptografia indisponivel";

// Manifest
inline constexpr const char* kManifestFetchFailed =
    "Nao foi possivel obter o manifesto de atualizacao: ";
inline constexpr const char* kManifestNotJson = "Manifesto de atualizacao invalido: ";
inline constexpr const char* kManifestNotObject =
    "Manifesto de atualizacao invalido: nao e um objeto JSON";
inline constexpr const char* kManifestWithoutVersion =
    "O manifesto de atualizacao nao informa a versao";
inline constexpr const char* kManifestBadVersion = "Versao invalida no manifesto de atualizacao: ";
inline constexpr const char* kManifestWithoutPlatform =
    "O manifesto de atualizacao nao tem pacote para ";
inline constexpr const char* kManifestWithoutUrl =
    "O manifesto de atualizacao nao informa o endereco do pacote";
inline constexpr const char* kManifestWithoutSignature =
    "O manifesto de atualizacao nao informa a assinatura do pacote";
inline constexpr const char* kBadCurrentVersion = "Versao atual do programa invalida: ";

// The package's contents
inline constexpr const char* kBadPackage = "Pacote de atualizacao invalido: ";
inline constexpr const char* kPackageDamaged = "arquivo danificado";
inline constexpr const char* kPackageUnexpectedEntry = "conteudo inesperado: ";
inline constexpr const char* kPackageMissingProgram = "falta o programa ";

// Download and installation
inline constexpr const char* kNothingToInstall = "Nenhuma atualizacao verificada para instalar";
inline constexpr const char* kAlreadyInstalling = "Uma atualizacao ja esta em andamento";
inline constexpr const char* kDownloadFailed = "Nao foi possivel baixar a atualizacao: ";
inline constexpr const char* kFolderNotWritable = "Sem permissao de escrita na pasta do programa: ";
inline constexpr const char* kInstallFailed = "Nao foi possivel instalar a atualizacao: ";
inline constexpr const char* kUpdatedBySystem =
    "Este programa foi instalado pelo gerenciador de pacotes do sistema, que tambem o atualiza";
inline constexpr const char* kRestartFailed = "Nao foi possivel reiniciar o programa: ";
inline constexpr const char* kFileNotWritten = "nao foi possivel gravar o arquivo";
inline constexpr const char* kInstallerNotStarted =
    "Nao foi possivel iniciar o instalador da atualizacao: ";

// Causes of a failed transfer, appended to the texts above.
inline std::string http_status(long status) {
  return "o servidor respondeu HTTP " + std::to_string(status);
}
inline std::string too_large(uint64_t limit) {
  return "resposta maior que o limite de " + std::to_string(limit) + " bytes";
}

}  // namespace ondalume::update::messages
