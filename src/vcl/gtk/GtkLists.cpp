// Drop-down lists: a GtkComboBoxText showing the layer's items and
// selection. A user's pick is put back at once and handed to the layer,
// which decides; the list opens by the user's click on it, or where the
// layer says (a key), and the layer learns whenever it opens or closes.
#include "vcl/gtk/GtkBackend.h"

namespace vcl::gtk {

namespace {

// Searches depth first and returns the first toggle button at or below the widget, or null when
// there is none. FocusWidget relies on it, because the button is a child GTK made inside the combo
// box and no call here hands it out.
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
    // The forall variant also visits a container's internal children, which foreach would skip. It
    // cannot be stopped early, so the callback ignores further children once one is found.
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
        // Attach sets the widget and runs the Apply methods, among them this class's ApplyFont, so
        // box_ must already be bound. ApplyItems has to follow, as it works on Widget().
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
        else if (what == TProp::DroppedDown)
            ApplyDropped();
        else
            TPeer::Apply(what);
    }

    bool ShownDropped() const override { return PopupShown(); }

    // The items that lie whole inside the drop-down's window.
    int ShownDroppedItems() const override
    {
        GtkWidget* menu = PopupShown() ? Menu() : nullptr;
        GtkWidget* top = menu ? gtk_widget_get_toplevel(menu) : nullptr;
        if (!top || !gtk_widget_get_mapped(menu))
            return 0;
        const int height = gtk_widget_get_allocated_height(top);
        int whole = 0;
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        for (GList* l = items; l; l = l->next) {
            auto* item = static_cast<GtkWidget*>(l->data);
            int x = 0, y = 0;
            if (gtk_widget_get_visible(item) && gtk_widget_translate_coordinates(item, top, 0, 0, &x, &y) && y >= 0 &&
                y + gtk_widget_get_allocated_height(item) <= height)
                ++whole;
        }
        g_list_free(items);
        return whole;
    }

    std::string ShownCaption() const override
    {
        // GTK hands over a copy of the text, or null when no row is active; the caption is then
        // empty and g_free accepts the null.
        gchar* text = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(Widget()));
        std::string s = text ? text : "";
        g_free(text);
        return s;
    }

    // Reads back what GTK holds rather than the layer's list. Rows are appended to items without
    // clearing it first, and index becomes -1 when no row is active.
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
        // The text is drawn by cell renderers, so the font goes to them. Setting the property
        // copies the description, which leaves this one to be freed here, along with the list but
        // not its cells.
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

    bool PopupShown() const
    {
        gboolean shown = FALSE;
        g_object_get(Widget(), "popup-shown", &shown, nullptr);
        return shown;
    }

    // The list opens where the layer says. While it shows, its menu holds
    // the keyboard, and its own keys (the arrows, Enter, Esc, Alt+Up) move,
    // confirm and close it as in any GTK dialog; the layer learns the outcome.
    void ApplyDropped()
    {
        if (PopupShown() == box_.DroppedDown())
            return;
        TSyncScope sync;
        if (box_.DroppedDown()) {
            gtk_combo_box_popup(GTK_COMBO_BOX(Widget()));
            SelectInMenu();
        } else {
            gtk_combo_box_popdown(GTK_COMBO_BOX(Widget()));
        }
    }

    GtkWidget* Menu() const
    {
        AtkObject* a = gtk_combo_box_get_popup_accessible(GTK_COMBO_BOX(Widget()));
        GtkWidget* menu = a && GTK_IS_ACCESSIBLE(a) ? gtk_accessible_get_widget(GTK_ACCESSIBLE(a)) : nullptr;
        return menu && GTK_IS_MENU_SHELL(menu) ? menu : nullptr;
    }

    // The open list highlights the selected item.
    void SelectInMenu()
    {
        GtkWidget* menu = PopupShown() ? Menu() : nullptr;
        if (!menu)
            return;
        GList* items = gtk_container_get_children(GTK_CONTAINER(menu));
        if (auto* item = static_cast<GtkWidget*>(g_list_nth_data(items, static_cast<guint>(box_.ItemIndex()))))
            gtk_menu_shell_select_item(GTK_MENU_SHELL(menu), item);
        g_list_free(items);
    }

    void ApplyIndex()
    {
        TSyncScope sync;
        gtk_combo_box_set_active(GTK_COMBO_BOX(Widget()), box_.ItemIndex());
        SelectInMenu();
    }

    static void OnChanged(GtkComboBox* combo, TComboPeer* self)
    {
        if (Syncing())
            return;
        // Read before ApplyIndex, which overwrites it. With the layer at 0 and the user choosing
        // row 2, picked is 2, the box shows 0 again, and UserPick gets 2.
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
        // The layer knows whether the list shows, whoever opened or closed it.
        self->box_.UserDropDown(shown);
        if (shown && !Syncing() && f && !f->Blocked())
            Host().UserClick(self->box_);
    }

    TComboBox& box_;
};

} // namespace

std::unique_ptr<TPeer> MakeComboPeer(TComboBox& box) { return std::make_unique<TComboPeer>(box); }

} // namespace vcl::gtk
