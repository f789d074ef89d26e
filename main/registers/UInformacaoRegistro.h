#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class TFrm_Informacao;
}

// "Sobre o Software": five lines of text from the settings (L1 to L5 of
// section Mensagens), the version, the maker's logo and a button that opens
// the maker's web site in the desktop's browser.
class TFrm_Informacao : public QDialog
{
    Q_OBJECT
public:
    explicit TFrm_Informacao(QWidget *owner = nullptr);
    ~TFrm_Informacao() override;

    // The address the web button opens.
    static QUrl siteDoFabricante();

protected:
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void SpeedButton1Click();

private:
    void FormCreate();
    void recortaCantosSuperiores();

    std::unique_ptr<Ui::TFrm_Informacao> ui;
};
