// Drop-down lists: a GtkComboBoxText showing the layer's items and
// selection. A user's pick is put back at once and handed to the layer,
// which decides; opening the list is the user's click on it.
#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

GtkWidget* Button(GtkWidget* widget)
{
    if (GTK_IS_TOGGLE_BUTTON(widget))
        return widget;
    if (!GTK_IS_CONTAINER(widget))
        return nullptr;
    GtkWidget* found = nullptr;
    struct TSearch {
        GtkWidget** Found;
    } search{&found};
    gtk_container_forall(
        GTK_CONTAINER(widget),
        +[](GtkWidget* child, gpointer data) {
            auto* s = static_cast<TSearch*>(data);
            if (!*s->Found)
                *s->Found = Button(child);
        },
        &search);
    return found;
}

class TComboPeer final : public TPeer {
public:
    explicit TComboPeer(TComboBox& box) : TPeer(box), box_(box)
    {
        GtkWidget* combo = gtk_combo_box_text_new();
        gtk_widget_set_can_focus(combo, TRUE);
        Connect(combo, "changed", G_CALLBACK(&TComboPeer::OnChanged));
        Connect(combo, "notify::popup-shown", G_CALLBACK(&TComboPeer::OnPopup));
        // A wheel would turn the selection by itself.
        Connect(combo, "scroll-event", G_CALLBACK(+[](GtkWidget*, GdkEvent*, gpointer) -> gboolean { return TRUE; }));
        Attach(combo, nullptr);
        ApplyItems();
    }

    void Apply(TProp what) override
    {
        if (!Widget())
            return;
        if (what == TProp::Items)
            ApplyItems();
        else if (what == TProp::ItemIndex)
            ApplyIndex();
        else
            TPeer::Apply(what);
    }

    std::string ShownCaption() const override
    {
        gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Widget()));
        std::string s = text ? text : "";
        g_free(text);
        return s;
    }

    bool ShownItems(std::vector<std::string>& items, int& index) const override
    {
        GtkTreeModel* model = gtk_combo_box_get_model(GTK_COMBO_BOX(Widget()));
        GtkTreeIter it;
        for (gboolean ok = gtk_tree_model_get_iter_first(model, &it); ok; ok = gtk_tree_model_iter_next(model, &it)) {
            gchar* text = nullptr;
            gtk_tree_model_get(model, &it, 0, &text, -1);
            items.emplace_back(text ? text : "");
            g_free(text);
        }
        index = gtk_combo_box_get_active(GTK_COMBO_BOX(Widget()));
        return true;
    }

    GtkWidget* FocusWidget() const override
    {
        // The focus lands on the combo box's own button.
        GtkWidget* button = Button(Widget());
        return button ? button : Widget();
    }

protected:
    void ApplyFont() override
    {
        PangoFontDescription* d = FontDescription(Host().FontOf(box_));
        GList* cells = gtk_cell_layout_get_cells(GTK_CELL_LAYOUT(Widget()));
        for (GList* l = cells; l; l = l->next)
            if (GTK_IS_CELL_RENDERER_TEXT(l->data))
                g_object_set(l->data, "font-desc", d, nullptr);
        g_list_free(cells);
        pango_font_description_free(d);
    }

    GtkWidget* AccessibleWidget() const override { return Widget(); }

private:
    void ApplyItems()
    {
        std::vector<std::string> shown;
        int index = -1;
        if (ShownItems(shown, index) && shown == box_.Items()) {
            ApplyIndex();
            return;
        }
        {
            TSyncScope sync;
            auto* combo = GTK_COMBO_BOX_TEXT(Widget());
            gtk_combo_box_text_remove_all(combo);
            for (const auto& item : box_.Items())
                gtk_combo_box_text_append_text(combo, item.c_str());
            gtk_widget_set_focus_on_click(FocusWidget(), FALSE);
            gtk_widget_set_receives_default(FocusWidget(), FALSE);
        }
        ApplyIndex();
    }

    void ApplyIndex()
    {
        TSyncScope sync;
        gtk_combo_box_set_active(GTK_COMBO_BOX(Widget()), box_.ItemIndex());
    }

    static void OnChanged(GtkComboBox* combo, TComboPeer* self)
    {
        if (Syncing())
            return;
        const int picked = gtk_combo_box_get_active(combo);
        self->ApplyIndex();
        TFormPeer* f = self->Form();
        if (picked >= 0 && f && !f->Blocked())
            Host().UserPick(self->box_, picked);
    }

    static void OnPopup(GObject* combo, GParamSpec*, TComboPeer* self)
    {
        gboolean shown = FALSE;
        g_object_get(combo, "popup-shown", &shown, nullptr);
        TFormPeer* f = self->Form();
        if (shown && !Syncing() && f && !f->Blocked())
            Host().UserClick(self->box_);
    }

    TComboBox& box_;
};

} // namespace

std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box) { return std::make_unique<TComboPeer>(box); }

} // namespace vcl::gtk
