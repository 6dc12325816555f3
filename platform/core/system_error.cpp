#include "platform/core/system_error.h"

#include <cerrno>

#include "platform/core/text.h"

namespace rt {

bool DiskFull(int err) { return err == ENOSPC || err == EDQUOT; }

std::string SystemErrorText(int err) {
    const char* text = nullptr;
    switch (err) {
        case ENOSPC: text = "disk je pun (nema slobodnog mesta)"; break;
        case EDQUOT: text = "disk je pun (potrošen je prostor koji korisnik sme da zauzme)"; break;
        case EFBIG: text = "datoteka bi premašila najveću dozvoljenu veličinu"; break;
        case EACCES:
        case EPERM: text = "nema dozvole za pristup"; break;
        case EROFS: text = "disk je samo za čitanje"; break;
        case EIO: text = "uređaj je javio grešku pri čitanju ili pisanju"; break;
        case ENOENT: text = "datoteka ili folder ne postoji"; break;
        case EEXIST: text = "datoteka već postoji"; break;
        case EISDIR: text = "na tom mestu je folder, a ne datoteka"; break;
        case ENOTDIR: text = "deo putanje nije folder"; break;
        case ENAMETOOLONG: text = "ime datoteke je predugačko"; break;
        case EMFILE:
        case ENFILE: text = "otvoreno je previše datoteka"; break;
        case ENOMEM: text = "nema dovoljno memorije"; break;
        case EBUSY:
        case ETXTBSY: text = "datoteku trenutno koristi drugi program"; break;
        case ETIMEDOUT: text = "isteklo je vreme čekanja"; break;
        case ESTALE: text = "mrežna datoteka više nije dostupna"; break;
        default: break;
    }
    if (text) return utf8_to_cp1250(text);
    return utf8_to_cp1250("sistemska greška broj ") + std::to_string(err);
}

}  // namespace rt
