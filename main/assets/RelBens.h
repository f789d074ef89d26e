#pragma once
// The three printed lists of the church assets register, each headed on
// every page by the church logo: all assets ("Relatório Geral"), the assets
// of one congregation ("Relatório Por Igreja") and those of one
// congregation and department ("Relatório Por Departamento").
#include <ReportDefinition.h>
#include <ReportDocument.h>

#include <QDateTime>
#include <QImage>
#include <QVariant>

class Dataset;

namespace RelBens {

// The church logo the church data window keeps in the data folder
// ("logo.bmp"). Throws std::runtime_error with a Portuguese text when the
// file is missing or is not a picture: no list is printed without it.
QImage carregaLogo();
QImage carregaLogo(const QString &arquivo);

// Layouts, by the names the window prints.
report::ReportDefinition ppReport_Bens(const QImage &logo);
report::ReportDefinition ppReport_PorIgreja(const QImage &logo);
report::ReportDefinition ppReport_PorDepto(const QImage &logo);

// Each run sets its query's statement and keys (an empty key selects no
// row), runs it and lays the list out over the stored rows.
report::ReportDocument geral(Dataset &QueryBens, const QImage &logo,
                             const QDateTime &em = QDateTime::currentDateTime());
report::ReportDocument porIgreja(Dataset &QueryBensPorIgreja, const QVariant &pIgreja, const QImage &logo,
                                 const QDateTime &em = QDateTime::currentDateTime());
report::ReportDocument porDepto(Dataset &QueryBensDepto, const QVariant &pIgreja, const QVariant &pDepto,
                                const QImage &logo, const QDateTime &em = QDateTime::currentDateTime());

} // namespace RelBens
