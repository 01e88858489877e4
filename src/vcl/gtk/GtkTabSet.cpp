// The tab strip along the bottom of a form: a GtkNotebook with its tabs at
// the bottom and empty pages, since the layer's notebook holds the pages'
// controls. A tab the user clicks is not selected by GTK: the layer hears of
// the click and selects it, or not.
#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

class TTabSetPeer final : public TPeer {
public:
    explicit TTabSetPeer(TTabSet& tabs) : TPeer(tabs), tabs_(tabs)
    {
        GtkWidget* notebook = gtk_notebook_new();
        gtk_notebook_set_tab_pos(GTK_NOTEBOOK(notebook), GTK_POS_BOTTOM);
        gtk_notebook_set_show_border(GTK_NOTEBOOK(notebook), FALSE);
        // The strip is not in the tab order: pages are chosen with the mouse.
        gtk_widget_set_can_focus(notebook, FALSE);
        Connect(notebook, "switch-page", G_CALLBACK(&TTabSetPeer::OnSwitchPage));
        Attach(notebook, nullptr);
        ApplyTabs();
    }

    void Apply(TProp what) override
    {
        if (!Widget())
            return;
        if (what == TProp::Tabs)
            ApplyTabs();
        else if (what == TProp::TabIndex)
            ApplyIndex();
        else
            TPeer::Apply(what);
    }

    std::string ShownCaption() const override { return ShownSelectedItem(*this); }

    bool ShownItems(std::vector<std::string>& items, int& index) const override
    {
        auto* nb = GTK_NOTEBOOK(Widget());
        const int n = gtk_notebook_get_n_pages(nb);
        for (int i = 0; i < n; ++i) {
            GtkWidget* label = gtk_notebook_get_tab_label(nb, gtk_notebook_get_nth_page(nb, i));
            items.emplace_back(label ? gtk_label_get_text(GTK_LABEL(label)) : "");
        }
        // A strip with no tab selected shows none, whatever GTK keeps.
        index = n > 0 && shownIndex_ >= 0 ? gtk_notebook_get_current_page(nb) : -1;
        return true;
    }

    // The tab's label, where a click on that tab lands.
    GtkWidget* TabLabel(int index) const
    {
        auto* nb = GTK_NOTEBOOK(Widget());
        GtkWidget* page = gtk_notebook_get_nth_page(nb, index);
        return page ? gtk_notebook_get_tab_label(nb, page) : nullptr;
    }

protected:
    void ApplyFont() override
    {
        auto* nb = GTK_NOTEBOOK(Widget());
        const TFont font = Host().FontOf(tabs_);
        for (int i = 0; i < gtk_notebook_get_n_pages(nb); ++i)
            if (GtkWidget* label = gtk_notebook_get_tab_label(nb, gtk_notebook_get_nth_page(nb, i)))
                SetLabelFont(label, font);
    }

private:
    void ApplyTabs()
    {
        {
            TSyncScope sync;
            auto* nb = GTK_NOTEBOOK(Widget());
            while (gtk_notebook_get_n_pages(nb) > 0)
                gtk_notebook_remove_page(nb, -1);
            for (const auto& tab : tabs_.Tabs()) {
                GtkWidget* page = gtk_fixed_new();
                gtk_widget_show(page);
                GtkWidget* label = gtk_label_new(tab.c_str());
                gtk_notebook_append_page(nb, page, label);
            }
            // A screen reader announces the tabs by their pages' names.
            if (AtkObject* a = gtk_widget_get_accessible(Widget()))
                for (int i = 0; i < static_cast<int>(tabs_.Tabs().size()); ++i)
                    if (AtkObject* tab = atk_object_ref_accessible_child(a, i)) {
                        atk_object_set_name(tab, SpokenText(tabs_.Tabs()[i]).c_str());
                        g_object_unref(tab);
                    }
        }
        ApplyFont();
        ApplyIndex();
    }

    void ApplyIndex()
    {
        TSyncScope sync;
        shownIndex_ = tabs_.TabIndex();
        if (shownIndex_ >= 0)
            gtk_notebook_set_current_page(GTK_NOTEBOOK(Widget()), shownIndex_);
    }

    static void OnSwitchPage(GtkNotebook* nb, GtkWidget*, guint index, TTabSetPeer* self)
    {
        if (Syncing())
            return;
        // The selected tab is the layer's to change.
        g_signal_stop_emission_by_name(nb, "switch-page");
        TFormPeer* f = self->Form();
        if (f && !f->Blocked())
            Host().UserClickTab(self->tabs_, static_cast<int>(index));
    }

    TTabSet& tabs_;
    int shownIndex_ = -1;
};

} // namespace

std::unique_ptr<TPeer> MakeTabSetPeer(TTabSet& tabs) { return std::make_unique<TTabSetPeer>(tabs); }

GtkWidget* TabLabelOf(TPeer& peer, int index)
{
    auto* p = dynamic_cast<TTabSetPeer*>(&peer);
    return p ? p->TabLabel(index) : nullptr;
}

} // namespace vcl::gtk
