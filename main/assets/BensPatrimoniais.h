#pragma once
// The rules of the church assets register ("Bens Patrimoniais"): the next
// asset number it suggests, the photo an asset gets from a file, the
// statements of its three lists and the checks before the list of one
// congregation and department. The window TForm_Bens binds them to its
// controls.
#include <QString>
#include <QStringList>

#include <optional>

class Dataset;
class PhotoStore;

namespace BensPatrimoniais {

// The register in number order (the data module's Query_Bens and the
// general list).
QString sqlBens();
// The assets of one congregation (:pIgreja), and of one congregation and
// department (:pIgreja, :pDepto), in number order, each with the names
// DEPARTAMENTO, TIPO and MINISTERIO. An asset without department or type is
// still listed under its congregation.
QString sqlBensPorIgreja();
QString sqlBensDepto();

// The number "Sugerir Número" proposes: the largest number made of digits
// only, plus one ("1" when there is none). Numbers with other characters
// ("A-12") are passed over; leading zeros do not count ("007" gives "8").
QString proximoNumero(const QStringList &numeros);
// The same over the stored assets, read through `ADOQueryUltimo` (the data
// module's query the registers share; its statement is set here).
QString sugereNumero(Dataset &ADOQueryUltimo);

// Copies the picture the user chose into the photo folder and gives the bare
// name to keep in FOTO. Throws std::runtime_error with a Portuguese text when
// the folder is not set or the file is not a JPEG or PNG picture that can be
// read (PhotoStoreError when it cannot be copied).
QString obtemFoto(const PhotoStore &fotos, const QString &escolhido);

// Why the list by congregation and department cannot be printed (nothing
// chosen in one of the two boxes), in the order the user is asked; nullopt
// when it can.
enum class Escolha { Igreja, Departamento };
struct Recusa
{
    Escolha falta;
    QString texto;
};
std::optional<Recusa> recusaRelatorioPorDepto(const QString &igreja, const QString &departamento);

} // namespace BensPatrimoniais
